/*
 * Works out the folder of the running program from the operating system and, starting there, the
 * folder of the data files. find_data_folder takes the program folder as its answer first and
 * changes it only when none of the files lie there and the installed folder has one. Folders carry
 * their final separator, so a file name can be appended as it is.
 */
#include "cli/program_folder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <vector>

#include "platform/file.h"

namespace morvanta {

#ifdef _WIN32

bool find_program_folder(std::string *folder) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // When the path does not fit, the call fills the buffer and returns its size, so a length that
    // reaches the size means a cut path and is refused.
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
    // readlink cuts a long path without an error and adds no terminating zero. A completely filled
    // buffer is therefore treated as cut, and the string is built from the returned length.
    if (n <= 0 || size_t(n) >= path.size()) return false;
    std::string text(path.data(), size_t(n));
    size_t sep = text.find_last_of('/');
    if (sep == std::string::npos) return false;
    *folder = text.substr(0, sep + 1);
    return true;
}

#endif

namespace {

// The files the split takes from the data folder by default.
const char *const kDataFiles[] = {
    "Headpiece.stu",
    "Tailpiece.stu",
    "default_leftside_bitmap.bmp",
    "default_leftside_mask.bmp",
    "default_first_custom_stub.zip",
    "default_next_custom_stub.zip",
};

// One regular file out of the list is enough, so a folder with only some of them still counts.
bool holds_data_files(const std::string &folder) {
    const FileOps &files = native_file_ops();
    for (const char *name : kDataFiles) {
        FileInfo info;
        if (files.inspect((folder + name).c_str(), true, &info) && info.kind == FileKind::Regular) return true;
    }
    return false;
}

}  // namespace

bool find_data_folder(std::string *folder) {
    std::string program_folder;
    if (!find_program_folder(&program_folder)) return false;
    *folder = program_folder;
    if (holds_data_files(program_folder)) return true;
#ifdef MORVANTA_DATA_FROM_PROGRAM
    const std::string installed = program_folder + MORVANTA_DATA_FROM_PROGRAM;
    if (holds_data_files(installed)) *folder = installed;
#endif
    return true;
}

}  // namespace morvanta
