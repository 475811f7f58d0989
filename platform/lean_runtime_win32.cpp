// Linked into each Windows program in place of the C++ library's throwing
// definitions. The programs are built without exceptions; where the library
// would throw for want of memory (no memory, a length past a container's
// maximum) they end as every fatal failure does: an error box, exit code -1;
// a misuse of the library aborts, as an uncaught exception did. So the library's
// exception machinery (unwinder, demangler, threads library) and its second
// copy of the string code stay out of the programs.
#include <windows.h>

#include <cstdlib>
#include <new>
#include <string>

#ifndef MORVANTA_PROGRAM_NAME
#error "MORVANTA_PROGRAM_NAME names the program in the box's caption"
#endif

// The string members the program calls, compiled here without unwind tables:
// the linker keeps only those, where the library's copy comes whole.
template class std::basic_string<char>;

namespace {

[[noreturn]] void out_of_memory() {
    MessageBoxA(nullptr, "Problems with memory!\nTry to restart your computer!", MORVANTA_PROGRAM_NAME,
                MB_OK | MB_ICONERROR | MB_SYSTEMMODAL);
    ExitProcess(UINT(-1));
}

}  // namespace

void *operator new(std::size_t size) {
    void *block = std::malloc(size ? size : 1);
    if (!block) out_of_memory();
    return block;
}
void *operator new[](std::size_t size) { return operator new(size); }
void operator delete(void *block) noexcept { std::free(block); }
void operator delete[](void *block) noexcept { std::free(block); }
void operator delete(void *block, std::size_t) noexcept { std::free(block); }
void operator delete[](void *block, std::size_t) noexcept { std::free(block); }

namespace std {
void __throw_bad_alloc() { out_of_memory(); }
void __throw_bad_array_new_length() { out_of_memory(); }
void __throw_length_error(const char *) { out_of_memory(); }
void __throw_logic_error(const char *) { std::abort(); }
void __throw_out_of_range(const char *) { std::abort(); }
void __throw_out_of_range_fmt(const char *, ...) { std::abort(); }
void __throw_invalid_argument(const char *) { std::abort(); }
}  // namespace std
