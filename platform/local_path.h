// Paths of files on this machine, taken apart and put together by the
// platform's rules: on Windows the backslash and the forward slash both
// separate folders and "C:" names a drive; on POSIX only the forward slash
// separates, and a backslash is an ordinary character of a name. Every engine
// and the tool ask these helpers, never a separator of their own.
//
// split_path (package/paths.h) stays the format's text operation on stored
// Windows-style names; these are for paths handed to the file system.
#pragma once

#include <string>

namespace morvanta {

enum class PathStyle { Windows, Posix };

#ifdef _WIN32
constexpr PathStyle kLocalPathStyle = PathStyle::Windows;
constexpr char kPathSeparator = '\\';
#else
constexpr PathStyle kLocalPathStyle = PathStyle::Posix;
constexpr char kPathSeparator = '/';
#endif

// Windows' ANSI file functions take paths of at most 260 characters; POSIX
// paths have no such limit.
constexpr bool kLocalPathsLimitedTo260 = kLocalPathStyle == PathStyle::Windows;

inline bool is_path_separator(char c, PathStyle style = kLocalPathStyle) {
    return c == '/' || (style == PathStyle::Windows && c == '\\');
}

// What follows the last separator (on Windows also a leading "C:"); the whole
// path when there is none. Points into path.
const char *local_file_name(const char *path, PathStyle style = kLocalPathStyle);
inline std::string local_file_name(const std::string &path, PathStyle style = kLocalPathStyle) {
    return local_file_name(path.c_str(), style);
}

// What comes before the file name, without the separator that ends it unless
// that separator is a root's ("/", "\", "C:\"); empty when the path has no folder.
std::string local_folder(const std::string &path, PathStyle style = kLocalPathStyle);

// Whether the path ends in a separator (it then names a folder).
bool ends_with_separator(const std::string &path, PathStyle style = kLocalPathStyle);

// The folder and the name with one separator between them; none is added when
// the folder is empty or already ends with one.
std::string join_path(const std::string &folder, const std::string &name, PathStyle style = kLocalPathStyle);

// A file name in the form the file system tells names apart by: two names with
// the same key name one file. POSIX: the name itself. Windows: letter case
// folded (ASCII, and the upper half of the ANSI code pages, where case pairs
// lie 0x20 apart; folding a pair too many only refuses a name too many) and
// trailing dots and spaces dropped, as Windows drops them.
std::string file_name_key(const std::string &name, PathStyle style = kLocalPathStyle);
// The same into *key, whose room is kept from call to call.
void file_name_key(const std::string &name, std::string *key, PathStyle style = kLocalPathStyle);

// Whether Windows opens a device rather than a file at this file name (no
// folder part): CON, PRN, AUX, NUL, COM0 to COM9, LPT0 to LPT9, CONIN$ and
// CONOUT$, in any letter case, with any extension, and with spaces before the
// extension or trailing dots and spaces. Such a name is no plain file name on
// Windows, whichever system asks. The buffer forms are in windows_names.cpp,
// so that a program that keeps no std::string (the extractor stub) links them.
bool is_windows_device_name(const char *name);
inline bool is_windows_device_name(const std::string &name) { return is_windows_device_name(name.c_str()); }

// Whether the name holds a character Windows takes in no file name: one of
// < > : " / \ | ? * or a control character.
bool has_windows_reserved_character(const char *name);

// Whether Windows stores name other than it is written: it ends in a dot or a
// space, which Windows drops ("keep.txt." and "keep.txt " are "keep.txt").
bool has_windows_dropped_ending(const char *name);
inline bool has_windows_dropped_ending(const std::string &name) { return has_windows_dropped_ending(name.c_str()); }

}  // namespace morvanta
