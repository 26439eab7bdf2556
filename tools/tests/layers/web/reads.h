#include "platform/files.h"
// Planted: a header of a folder it may see, but not this one.
#include "platform/secret.h"
