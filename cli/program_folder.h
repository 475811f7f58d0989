// The folder of the tool's own program file, ending with the path separator:
// the stubs and default data files are found there, as the splitter finds
// them beside itself.
#pragma once

#include <string>

namespace morvanta {

// False when the system does not tell where the program file is.
bool find_program_folder(std::string *folder);

// The folder of the stubs and default data files, ending with the path
// separator: the program folder when it holds any of them (a build folder,
// an unpacked archive), otherwise the installed data folder when the build
// names one relative to the program folder and it holds any of them
// (PREFIX/share/morvanta beside PREFIX/bin), otherwise the program folder,
// so that a missing file is named where the tool looked first.
// False when the system does not tell where the program file is.
bool find_data_folder(std::string *folder);

}  // namespace morvanta
