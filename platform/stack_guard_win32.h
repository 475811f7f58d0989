// The stack protector's guard (stack_guard_win32.cpp), linked into each
// Windows program that is built with the protector.
#pragma once

namespace morvanta {

// Gives the guard a value of this run; called first thing by the stubs' entries.
void seed_stack_guard();

}  // namespace morvanta

// A function that hands a fixed buffer of its own to a system call: built with
// the stack protector's check where the build asks for it by function
// (-fstack-protector-explicit), and under the wider flags anyway.
#if defined(__GNUC__) && !defined(__clang__)
#define MORVANTA_STACK_CHECKED __attribute__((stack_protect))
#else
#define MORVANTA_STACK_CHECKED
#endif
