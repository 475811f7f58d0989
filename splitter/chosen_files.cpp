/*
 * Tests the source file and the custom stubs without changing them and turns the result into a
 * verdict and a warning text. All file access goes through the FileOps passed in, and each handle
 * that was opened is closed before its function returns. check_chosen_files runs the single tests
 * in turn and stops at the first failure, which chosen_file_message then words.
 */
#include "splitter/chosen_files.h"

#include <cstdlib>

#include "splitter/split_engine.h"

namespace morvanta {

ChosenFileVerdict check_custom_stub(const std::string &path, const FileOps &files) {
    FileHandle file = path.empty() ? nullptr : files.open_read(path.c_str());
    if (!file) return ChosenFileVerdict::StubMissing;
    ChosenFileVerdict verdict = ChosenFileVerdict::Fit;
    uint64_t size = 0;
    uint8_t *bytes = nullptr;
    // Sizes above UINT32_MAX must be turned away before the casts below: 4294967296 bytes would
    // become 0 as a uint32_t, and the read would cover nothing.
    if (!files.size(file, &size) || size > UINT32_MAX) {
        verdict = ChosenFileVerdict::StubMissing;
    } else if (size == 0) {
        // Handled before the allocation, because malloc(0) may return null or a pointer, and an
        // empty stub could then pass as Fit.
        verdict = ChosenFileVerdict::StubEmpty;
    } else if ((bytes = static_cast<uint8_t *>(std::malloc(size_t(size)))) != nullptr) {
        // A stub too large to hold here is left to the split, which holds it whole too.
        if (!files.read(file, bytes, uint32_t(size)))
            verdict = ChosenFileVerdict::StubMissing;
        else if (stub_holds_magic(bytes, uint32_t(size)))
            verdict = ChosenFileVerdict::StubHoldsMagic;
        std::free(bytes);
    }
    files.close(file);
    return verdict;
}

ChosenFileVerdict check_source_file(const std::string &path, const FileOps &files) {
    FileHandle file = path.empty() ? nullptr : files.open_read(path.c_str());
    if (!file) return ChosenFileVerdict::Fit;
    FileInfo info;
    uint64_t size = 0;
    // Without an inspect_open operation the file is taken as regular. Anything known not to be
    // regular, or that cannot be inspected, is never sized and comes out as Fit.
    bool regular = !files.inspect_open || (files.inspect_open(file, &info) && info.kind == FileKind::Regular);
    // The limit itself is refused: 4294967294 bytes pass, 4294967295 do not.
    bool too_large = regular && files.size(file, &size) && size >= kSplitSourceLimit;
    files.close(file);
    return too_large ? ChosenFileVerdict::SourceTooLarge : ChosenFileVerdict::Fit;
}

ChosenFileCheck check_chosen_files(const PackageSettings &s, const FileOps &files) {
    ChosenFileCheck check;
    // The path is set before each test, so a failing check already names its file when it is
    // returned.
    check.path = s.sourceFile;
    check.verdict = check_source_file(s.sourceFile, files);
    if (check.verdict != ChosenFileVerdict::Fit) return check;
    if (first_stub_mode(s) == StubMode::Custom) {
        check.path = s.headpieceFilename;
        check.verdict = check_custom_stub(s.headpieceFilename, files);
        if (check.verdict != ChosenFileVerdict::Fit) return check;
    }
    if (next_stub_mode(s) == StubMode::Custom) {
        check.path = s.tailpieceFilename;
        check.verdict = check_custom_stub(s.tailpieceFilename, files);
        if (check.verdict != ChosenFileVerdict::Fit) return check;
    }
    // A fresh value rather than check, which would still carry the path of the last file tested.
    return ChosenFileCheck{};
}

std::string chosen_file_message(const ChosenFileCheck &check) {
    const char *reason = "";
    switch (check.verdict) {
        case ChosenFileVerdict::StubMissing: reason = "This stub file does not exist or cannot be read!"; break;
        case ChosenFileVerdict::StubEmpty: reason = "This stub file is empty!"; break;
        case ChosenFileVerdict::StubHoldsMagic:
            reason = "This stub file contains DATABLOCKHEADER, so it cannot be a stub!";
            break;
        case ChosenFileVerdict::SourceTooLarge:
            reason = "This file is too large: Morvanta splits files of up to 4294967294 bytes!";
            break;
        // Fit gives an empty string with no path in it, so test the verdict before showing a box.
        case ChosenFileVerdict::Fit: return "";
    }
    return check.path + "\n\n" + reason + "\nPlease choose another file!";
}

}  // namespace morvanta
