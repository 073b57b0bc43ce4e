#pragma once
// The utility and k9172reg hold WEP keys in memory: a crash must not write them to a core file.

namespace platform {

// Sets this process's core file size limit to nothing; what a crash prints is unaffected.
void DisableCoreDumps();

} // namespace platform
