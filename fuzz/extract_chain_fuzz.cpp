// The extractor's own chain walk over volumes held in memory: its first
// volume loaded as its own file and its header read, then extract_package in plain mode into an
// output in memory (ZIP mode stops at the temporary file, which memory files
// do not make). A missing volume is not retried, which ends the extractor.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extractor/extractor_setup.h"
#include "fuzz/chain_format.h"
#include "fuzz/fuzz_support.h"

using namespace morvanta;

namespace {

void extract(const fuzz::MemoryFiles &files, const char *password) {
    Host host = fuzz::answering_host();
    ExtractorState state;
    state.files = &files.ops();
    std::snprintf(state.own_folder, sizeof state.own_folder, "%s/", fuzz::kMemoryFolder);
    std::snprintf(state.own_file_name, sizeof state.own_file_name, "%s", fuzz::kFirstVolumeName);
    ExtractorTexts texts;
    set_preview_folders(&texts.values);
    // A fatal condition (a volume not found, no memory) is where the extractor would end.
    if (load_own_file(&state, &host) && read_own_package(&state, &texts) == SetupResult::Ok &&
        set_password(&state, password)) {
        std::snprintf(state.extract_folder, sizeof state.extract_folder, "%s", fuzz::kMemoryFolder);
        std::snprintf(state.output_file_name, sizeof state.output_file_name, "%s", fuzz::MemoryFiles::kOutputName);
        ExtractResult code = extract_package(&state, &host);
        if (std::getenv("MORVANTA_FUZZ_VERBOSE"))
            std::fprintf(stderr, "extract: result %d, %zu bytes written\n", int(code), files.output().size());
    }
    free_extractor_texts(&texts);
    free_extractor_state(&state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size - 1 > UINT32_MAX) return 0;
    fuzz::MemoryFiles files(fuzz::split_chain(data + 1, size - 1));
    extract(files, fuzz::chain_password(data[0]));
    return 0;
}
