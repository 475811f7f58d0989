#include "platform/host_fatal.h"

#include <cstdlib>

namespace morvanta {

void host_fatal(const Host *host, const char *caption, const char *text) {
    if (host && host->fatal) host->fatal(host->context, caption, text);
    std::exit(-1);  // a host's fatal never returns; this covers a host without one
}

}  // namespace morvanta
