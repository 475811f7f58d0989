// The whole chain walk of weld and verify over volumes held in memory, through
// the FileOps table the engine takes: the first volume loaded, then verified,
// loaded again and welded into an output in memory. Only the engine's public
// state and calls are used.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/chain_format.h"
#include "fuzz/fuzz_support.h"
#include "welder/output_proposal.h"
#include "welder/weld_engine.h"

using namespace morvanta;

namespace {

void walk(const fuzz::MemoryFiles &files, const char *password) {
    Host host = fuzz::answering_host();
    WeldState state;
    state.files = &files.ops();
    state.first_volume_path = fuzz::MemoryFiles::path_of(fuzz::kFirstVolumeName);
    state.output_path = fuzz::MemoryFiles::path_of(fuzz::MemoryFiles::kOutputName);
    state.password = password;
    if (!load_first_volume(&state)) return;
    // What the welder window proposes from the stored source name.
    (void)propose_output_path("", state.first_volume_path, state.source_file_name);
    (void)propose_output_path("C:\\out\\old.bin", state.first_volume_path, state.source_file_name, PathStyle::Windows);
    (void)output_filter(state.source_file_name);
    std::vector<VolumeReport> reports;
    verify_package(&state, &host, &reports);
    if (reports.size() > fuzz::kMostVolumes + 1) fuzz::fail("verify reported more volumes than there are");
    if (!load_first_volume(&state)) fuzz::fail("a first volume that loads only once");
    WeldResult code = weld_package(&state, &host);
    if (std::getenv("MORVANTA_FUZZ_VERBOSE"))
        std::fprintf(stderr, "weld: %d volumes, result %d, %zu bytes written\n", int(reports.size()), int(code),
                     files.output().size());
    if (code == WeldResult::Done && files.output().size() != state.output_verified)
        fuzz::fail("a weld whose output is not what it verified");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    fuzz::MemoryFiles files(fuzz::split_chain(data + 1, size - 1));
    walk(files, fuzz::chain_password(data[0]));
    return 0;
}
