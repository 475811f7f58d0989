// The fatal end of a front end's own code (the splitter's settings store,
// picture files and previews): the host's box, then exit code -1.
#pragma once

#include "package/host.h"

namespace morvanta {

// Never returns; a host without a fatal operation ends without a box.
[[noreturn]] void host_fatal(const Host *host, const char *caption, const char *text);

}  // namespace morvanta
