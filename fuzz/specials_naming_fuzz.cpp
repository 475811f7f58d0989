// The special sequences and the naming rules with hostile texts: the
// designer's texts expanded in a growable block and in place, the default
// extract path resolved, and volume names made from any rule.
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "package/paths.h"
#include "package/specials.h"
#include "package/volume_naming.h"

using namespace morvanta;

namespace {

// Copies text into a field of kMaxPath + 1 bytes (or +2), cut to fit.
template <size_t N>
void set_field(char (&field)[N], const std::string &text) {
    size_t n = text.size() < N - 1 ? text.size() : N - 1;
    std::memcpy(field, text.data(), n);
    field[n] = 0;
}

void expand(const std::string &text, const SpecialValues &values) {
    // Growable: the block may be replaced by a larger one.
    char *block = static_cast<char *>(std::malloc(text.size() + 1));
    std::memcpy(block, text.c_str(), text.size() + 1);
    uint32_t length = expand_specials(&block, uint32_t(std::strlen(block)), ExpandMode::Growable, 0, values);
    // Only no memory stops it, and that is not expected.
    if (length == kExpansionNoMemory) fuzz::fail("no memory while expanding");
    if (length != std::strlen(block)) fuzz::fail("a growable expansion's length is not its text's");
    std::free(block);

    // In place, in a buffer of exactly the capacity it is told.
    for (uint32_t capacity : {kExtractPathBuffer, uint32_t(text.size() + 1), uint32_t(text.size() + 8)}) {
        if (std::strlen(text.c_str()) + 1 > capacity) continue;
        char *buffer = static_cast<char *>(std::malloc(capacity));
        std::memcpy(buffer, text.c_str(), std::strlen(text.c_str()) + 1);
        char *p = buffer;
        uint32_t result = expand_specials(&p, uint32_t(std::strlen(buffer)), ExpandMode::InPlace, capacity, values);
        if (p != buffer) fuzz::fail("an in-place expansion moved its text");
        if (result != kExpansionTooLong && (result >= capacity || result != std::strlen(buffer)))
            fuzz::fail("an in-place expansion past its buffer");
        std::free(buffer);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz::InputReader in(data, size);
    const std::string text = in.text();
    const std::string package_name = in.text();
    const std::string source = in.text();
    const std::string folder = in.text();
    const std::string rule = in.text();
    const std::string extension = in.text();
    const std::string stub = in.text();
    const uint8_t number_bits = in.byte();

    SpecialValues values;
    values.package_name = package_name.c_str();
    set_source_values(&values, source.c_str());
    set_field(values.program_files_folder, folder);
    set_field(values.windows_folder, "C:\\Windows");
    set_field(values.system_folder, folder + "\\system32");
    set_field(values.temporary_folder, "C:\\Temp\\");
    set_field(values.documents_folder, folder);

    expand(text, values);

    char own_folder[kMaxPath + 2];
    set_field(own_folder, folder + "\\");
    char out[kExtractPathBuffer];
    std::memset(out, 0x5A, sizeof out);
    if (resolve_default_extract_path(text.c_str(), own_folder, values, out) && std::strlen(out) > kMaxPath)
        fuzz::fail("a proposed folder over 260 characters");

    char path_folder[kMaxPath + 1], file_name[kMaxPath + 1], base[kMaxPath + 1], ext[kMaxPath + 1];
    char stored[kMaxPath + 1];
    set_field(stored, source);
    split_path(stored, path_folder, file_name, base, ext);
    convert_separators(stored);

    const uint32_t numbers[] = {0, 1, 7, 35, 36, 255, 65535, 0xFFFFFFFFu, uint32_t(number_bits) * 0x01010101u};
    for (uint32_t number : numbers)
        (void)expand_volume_rule(rule.c_str(), values.source_name, values.source_extension, package_name.c_str(),
                                 number);
    for (StubMode mode : {StubMode::None, StubMode::Executable, StubMode::Custom}) {
        VolumeKind kind{rule.c_str(), extension.c_str(), mode, stub.c_str()};
        std::string name;
        bool fits = make_volume_name(kind, source.c_str(), package_name.c_str(), number_bits, &name);
        if (fits && name.size() > kMaxVolumeName) fuzz::fail("a volume name over 260 characters accepted");
    }
    (void)stub_mode(stub.c_str(), extension.c_str());
    return 0;
}
