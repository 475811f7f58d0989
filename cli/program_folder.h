// The folder of the tool's own program file, ending with the path separator:
// the stubs and default data files are found there, as the splitter finds
// them beside itself.
#pragma once

#include <string>

namespace morvanta {

// False when the system does not tell where the program file is.
bool find_program_folder(std::string *folder);

}  // namespace morvanta
