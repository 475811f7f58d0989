#include "cli/program_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <vector>

namespace morvanta {

#ifdef _WIN32

bool find_program_folder(std::string *folder) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path) return false;
    std::string text(path, n);
    size_t sep = text.find_last_of('\\');
    if (sep == std::string::npos) sep = text.find_last_of('/');
    text = sep == std::string::npos ? std::string() : text.substr(0, sep);
    if (text.empty() || text.back() != '\\') text += '\\';
    *folder = text;
    return true;
}

#else

bool find_program_folder(std::string *folder) {
    std::vector<char> path(4096);
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || size_t(n) >= path.size()) return false;
    std::string text(path.data(), size_t(n));
    size_t sep = text.find_last_of('/');
    if (sep == std::string::npos) return false;
    *folder = text.substr(0, sep + 1);
    return true;
}

#endif

}  // namespace morvanta
