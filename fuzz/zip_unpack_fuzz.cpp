// ZIP auto-extraction of a hostile archive: the input is the temporary file,
// unpacked through minizip by the extractor's own code into a scratch work
// folder on the operating system's files. Afterwards nothing may have appeared
// outside the work folder, and the temporary file must be gone.
#include <cstring>

#include "extractor/zip_unpack.h"
#include "fuzz/fuzz_support.h"

using namespace morvanta;

namespace {

const fuzz::ScratchFolder &scratch() {
    static fuzz::ScratchFolder folder;
    return folder;
}

template <size_t N>
bool set_field(char (&field)[N], const std::string &text) {
    if (text.size() >= N) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const fuzz::ScratchFolder &folder = scratch();
    folder.clean_work();
    const std::string archive = folder.file("archive.tmp");
    if (!fuzz::write_file(archive, data, size)) fuzz::fail("cannot write", archive);

    ExtractorState state;
    Host host = fuzz::answering_host();
    if (!set_field(state.temporary_path, archive) || !set_field(state.extract_folder, folder.work()))
        fuzz::fail("the scratch folder's path is too long");
    try {
        unpack_zip(&state, &host);
    } catch (const fuzz::FatalEnd &) {
        fuzz::fail("a fatal end while unpacking");
    }
    if (state.temporary_path[0]) fuzz::fail("the temporary path is still set");
    folder.check_contained({});  // the archive is gone too
    folder.clean_work();
    free_extractor_state(&state);
    return 0;
}
