// An upward include, planted: the check must refuse it.
#include "web/reads.h"
