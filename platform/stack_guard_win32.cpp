// The stack protector's guard value and its failure, for the Windows programs
// built with a stack protector (the stubs): the compiler library's own (libssp)
// would bring the C library's stdio along, thousands of bytes for one message,
// and the stubs link without it. A smashed stack ends the process at once, as
// Windows' own buffer security check does.
#include <windows.h>

#include <cstdint>

#include "platform/stack_guard_win32.h"

extern "C" {

// Seeded at start; this value stands until then.
uintptr_t __stack_chk_guard = 0x2F6B9D00u;

__attribute__((noreturn)) void __stack_chk_fail(void) {
    TerminateProcess(GetCurrentProcess(), 0xC0000409u);  // STATUS_STACK_BUFFER_OVERRUN
    for (;;) ExitProcess(0xC0000409u);
}

}  // extern "C"

namespace morvanta {

// Frames live while the guard changes were begun with the old one: only the
// entry of a program calls this, which protects no frame of its own.
__attribute__((no_stack_protector)) void seed_stack_guard() {
    LARGE_INTEGER counter = {};
    QueryPerformanceCounter(&counter);
    uintptr_t seed = uintptr_t(counter.LowPart) ^ (uintptr_t(counter.HighPart) << 16) ^ GetTickCount() ^
                     (uintptr_t(GetCurrentProcessId()) << 8) ^ (uintptr_t(GetCurrentThreadId()) << 20) ^
                     reinterpret_cast<uintptr_t>(&counter);
    // A zero byte ends a string overrun before it reaches the guard's other bytes.
    __stack_chk_guard ^= seed & ~uintptr_t(0xFF);
}

#ifdef MORVANTA_STACK_GUARD_AT_START
// The programs that start through the C runtime (Quorin, Morvanta, the tool)
// seed it before main: only the runtime's frames, built without the
// protector, are live then, and the constructors run one after another.
__attribute__((constructor, no_stack_protector)) static void seed_at_start() { seed_stack_guard(); }
#endif


}  // namespace morvanta
