// The first volume as the welder and the extractor read it: the data-block
// search, both header forms and both levels of detail, and what the extractor
// window makes of its own file (loaded from memory files; texts expanded,
// folder proposed).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "extractor/extractor_setup.h"
#include "fuzz/fuzz_support.h"
#include "package/volume_format.h"

using namespace morvanta;

namespace {

void check_header(const PackageHeader &h, uint32_t size) {
    if (std::strlen(h.source_file_name) > kMaxPath || std::strlen(h.default_extract_path) > kMaxPath)
        fuzz::fail("a header text over 260 characters");
    if (h.header_length > size) fuzz::fail("a header longer than its bytes");
}

void parse_headers(const uint8_t *bytes, uint32_t size) {
    for (HeaderDetail detail : {HeaderDetail::All, HeaderDetail::WeldOnly}) {
        PackageHeader full;
        if (parse_full_header(bytes, size, detail, &full) == ParseResult::Ok) check_header(full, size);
        free_package_header(&full);

        PackageHeader first;
        if (parse_first_volume(bytes, size, detail, &first) == ParseResult::Ok) {
            // The chunk and the trailer lie inside the volume.
            if (first.data_offset > size || size - first.data_offset < kTrailerSize)
                fuzz::fail("a data offset past the volume");
        }
        free_package_header(&first);
    }
    PackageHeader short_form;
    if (parse_short_header(bytes, size, &short_form) == ParseResult::Ok) check_header(short_form, size);
    free_package_header(&short_form);
}

void read_as_extractor(const uint8_t *data, uint32_t size) {
    fuzz::MemoryFiles files({{"report - 01.exe", fuzz::Bytes(data, data + size)}});
    ExtractorState state;
    state.files = &files.ops();
    std::snprintf(state.own_folder, sizeof state.own_folder, "%s/", fuzz::kMemoryFolder);
    std::strcpy(state.own_file_name, "report - 01.exe");
    ExtractorTexts texts;
    set_preview_folders(&texts.values);
    Host host = fuzz::answering_host();
    // A fatal condition (out of memory) is where the extractor would end.
    if (!load_own_file(&state, &host)) {
        if (state.fatal == ExtractFatal::None) fuzz::fail("the own file's path refused");
    } else if (read_own_package(&state, &texts) == SetupResult::Ok) {
        if (take_stored_file_name(&state, &texts)) {
            char field[2 * kMaxPath + 2];
            path_field_text(state, field);
            read_path_field(&state, &texts, texts.header.default_extract_path);
        }
        if (state.data_offset > size) fuzz::fail("the extractor's data offset past its file");
    }
    free_extractor_texts(&texts);
    free_extractor_state(&state);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > UINT32_MAX) return 0;
    const uint32_t n = uint32_t(size);
    uint32_t magic = 0;
    if (find_data_block(data, n, &magic) && (magic > n || n - magic < kMagicLength))
        fuzz::fail("a magic found past the end");
    parse_headers(data, n);
    read_as_extractor(data, n);
    return 0;
}
