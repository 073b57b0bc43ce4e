/*
 * Lowers the soft limit to 0 and keeps the hard limit where readable.
 */
#include "platform/core_dumps.h"

#include <sys/resource.h>

namespace platform {

void DisableCoreDumps()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_CORE, &limit) != 0)
        limit.rlim_max = 0;
    limit.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &limit);
}

} // namespace platform
