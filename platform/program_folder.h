// The folder of the running executable, where the program's support files
// ("Unicodes.txt", the settings files, ...) are shipped.
#pragma once

#include "base/dstring.h"

// The folder with a trailing "/", e.g. "/opt/orvalis/bin/"; empty when it
// cannot be found out (callers then fall back to the current directory).
DString ProgramFolder();
