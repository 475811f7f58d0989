/*
 * Turns the folder paths reported by the system into the values for the folder sequences, putting
 * a fixed path where a report is null.
 */
#include "package/system_folders.h"

#include <cstring>

namespace morvanta {
namespace {

void set_folder(char out[kMaxPath + 2], const char *reported, const char *fallback) {
    const char *source = reported ? reported : fallback;
    std::strncpy(out, source, kMaxPath + 1);
    out[kMaxPath + 1] = 0;
    size_t n = std::strlen(out);
    if (n > 0 && out[n - 1] == '\\') out[n - 1] = 0;
}

}  // namespace

void fill_system_folders(SpecialValues *v, const char *system, const char *windows,
                         const char *temporary, const char *documents) {
    set_folder(v->system_folder, system, "C:\\Windows\\System");
    set_folder(v->windows_folder, windows, "C:\\Windows");
    set_folder(v->temporary_folder, temporary, "C:\\Windows\\Temp");

    char *pf = v->program_files_folder;
    size_t n = 0;
    for (; n < 3 && v->windows_folder[n]; ++n) pf[n] = v->windows_folder[n];
    // A drive root such as "C:\" has already lost its backslash, so only "C:" was copied and the
    // separator is added here; "C:\Windows" brings its own.
    if (n < 3 || pf[2] != '\\') pf[n++] = '\\';
    std::strcpy(pf + n, "Program Files");

    set_folder(v->documents_folder, documents, "C:\\My Documents");
}

}  // namespace morvanta
