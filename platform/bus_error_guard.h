// Reading a mapped file that another program cuts short meanwhile raises
// SIGBUS at the first page past its new end, which would end the process.
// A guarded job ends early instead and says so, so that the reader can tell
// a failed read like any other. POSIX only: Windows builds map nothing.
#pragma once

#ifndef _WIN32

namespace morvanta {

// Runs job(context) on this thread; false when it touched a mapped page past
// the end of its file, where it stopped. The job must hold no lock and own
// nothing that it would free later: it may end at any byte it reads.
bool run_guarded(void (*job)(void *context), void *context);

}  // namespace morvanta

#endif
