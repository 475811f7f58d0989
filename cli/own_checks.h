// Which volumes pass the package's own checks (their size, the chain, the
// CRC-16 of their chunk): repair asks it of the volumes that differ from the
// recovery set, since such a volume may be the package's newer one and the
// set an earlier version's.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/terminal_host.h"

namespace morvanta {

// Walks the chain from first_volume as verify does. stand_ins maps volume
// file names to files read in their place (the volumes repair has rebuilt);
// a missing volume's stand-in is used from the start, a suspect's only once
// the suspect has failed its own checks, so that the walk reaches the
// volumes after it. *passing: the suspects (file names) that passed every
// check, or that the walk did not reach. The password of an encrypted
// package comes from password_file or is asked once. kStepOk, or the exit
// code after the error has been printed.
int suspects_passing_own_checks(const std::string &first_volume, const std::vector<std::string> &suspects,
                                const std::map<std::string, std::string> &stand_ins,
                                const std::vector<std::string> &missing, const std::string &password_file,
                                TerminalHost *terminal, std::vector<std::string> *passing);

}  // namespace morvanta
