// The files the user chooses for a split (the source, the custom stubs),
// checked when they are chosen and again before a split, so that a file that
// cannot work is named at once and the window stays open. The split engine
// still checks the same: what fails there is what failed after the check.
#pragma once

#include <string>

#include "platform/file.h"
#include "splitter/package_settings.h"

namespace morvanta {

enum class ChosenFileVerdict {
    Fit,
    StubMissing,     // the custom stub is not there or cannot be read
    StubEmpty,       // a stub of 0 bytes
    StubHoldsMagic,  // readers would take the stub's bytes for the package's data
    SourceTooLarge,  // 4294967295 bytes or more
};

// A custom stub: there, not empty, no magic in it or formed at its end.
ChosenFileVerdict check_custom_stub(const std::string &path, const FileOps &files);
// A source to split: too large from 4294967295 bytes. One that cannot be
// opened or sized is left to the split, which names it.
ChosenFileVerdict check_source_file(const std::string &path, const FileOps &files);

struct ChosenFileCheck {
    ChosenFileVerdict verdict = ChosenFileVerdict::Fit;
    std::string path;  // the file concerned
};
// Before a split: the source, then the custom stubs in use (first, next).
ChosenFileCheck check_chosen_files(const PackageSettings &settings, const FileOps &files);

// The warning the splitter shows: the file's path, then the reason.
std::string chosen_file_message(const ChosenFileCheck &check);

}  // namespace morvanta
