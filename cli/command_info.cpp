// morvanta-cli info: what a first volume says about its package, and which
// volumes of its chain are found beside it.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/file_reading.h"
#include "cli/help_text.h"
#include "cli/reader_options.h"
#include "cli/terminal_host.h"
#include "package/paths.h"
#include "package/volume_format.h"
#include "platform/file.h"
#include "platform/path_join.h"

namespace morvanta {
namespace {

const char kIndent[] = "                ";  // the width of the field names below

// A text from the package, safe to print: CR LF line breaks become new lines
// under the value column, other control characters are shown as \xNN.
std::string printable(const char *text) {
    std::string out;
    for (const char *p = text; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\r' && p[1] == '\n') continue;
        if (c == '\n') {
            out += '\n';
            out += kIndent;
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

void field(const char *name, const std::string &value) {
    std::printf("%-15s %s\n", (std::string(name) + ":").c_str(), value.c_str());
}

std::string describe_dress(const std::vector<uint8_t> &volume, uint32_t magic_offset) {
    if (magic_offset == 0) return "bare (no stub: only the welder reads it)";
    std::string size = " (a stub of " + std::to_string(magic_offset) + " bytes)";
    if (magic_offset >= 2 && volume[0] == 'M' && volume[1] == 'Z') return "executable: runs the extractor" + size;
    if (magic_offset >= 2 && volume[0] == 'P' && volume[1] == 'K') return "custom: a pseudo ZIP file" + size;
    return "custom: a stub of its own kind" + size;
}

// The name record at the end of a further volume, read without loading the
// volume whole. False when the file is not there; *note says why the chain
// cannot be followed past it.
bool read_tail_name(const std::string &path, bool need_name, std::string *name, std::string *note) {
    const FileOps &files = native_file_ops();
    FileHandle file = files.open_read(path.c_str());
    if (!file) return false;
    uint64_t size = 0;
    uint8_t tail[kNameRecordSize + kTrailerSize];
    char record[kNameRecordSize];
    if (need_name) {
        if (!files.size(file, &size) || size < sizeof tail || !files.seek(file, size - sizeof tail) ||
            !files.read(file, tail, sizeof tail)) {
            *note = "too short to name the next volume";
        } else if (!read_name_record(tail, sizeof tail, record)) {
            *note = "its next-volume name has no end";
        } else {
            *name = record;
        }
    }
    files.close(file);
    return true;
}

void print_chain(const std::string &first_path, const std::vector<uint8_t> &first, uint32_t count) {
    std::printf("Volumes found:\n");
    uint32_t total = count ? count : 1;
    std::string folder = split_path(first_path).folder;
    std::printf("  %5u  %s\n", 1u, split_path(first_path).file_name.c_str());
    if (total == 1) return;
    char record[kNameRecordSize];
    if (!read_name_record(first.data(), uint32_t(first.size()), record)) {
        std::printf("         (the name of volume 2 cannot be read from the first volume)\n");
        return;
    }
    std::string name = record;
    for (uint32_t number = 2; number <= total; ++number) {
        if (!is_bare_file_name(name.c_str())) {
            std::printf("  %5u  %s  (not a plain file name: not followed)\n", unsigned(number), printable(name.c_str()).c_str());
            return;
        }
        std::string next, note;
        if (!read_tail_name(join_path(folder, name), number < total, &next, &note)) {
            std::printf("  %5u  %s  (missing)\n", unsigned(number), printable(name.c_str()).c_str());
            return;
        }
        std::printf("  %5u  %s%s\n", unsigned(number), printable(name.c_str()).c_str(),
                    note.empty() ? "" : ("  (" + note + ")").c_str());
        if (!note.empty()) return;
        name = next;
    }
}

}  // namespace

int run_info(const std::vector<std::string> &args) {
    ReaderOptions options;
    std::string error;
    if (!parse_reader_options(ReaderCommand::Info, args, &options, &error)) return usage_error("info", error);
    if (options.help) {
        std::fputs(info_help().c_str(), stdout);
        return kExitDone;
    }
    const std::string &path = options.first_volume;
    std::vector<uint8_t> volume;
    if (!read_whole_file(path, &volume, &error)) {
        print_error(error);
        return kExitFailure;
    }
    PackageHeader header;
    switch (parse_first_volume(volume.data(), uint32_t(volume.size()), HeaderDetail::All, &header)) {
    case ParseResult::Ok:
        break;
    case ParseResult::NoMagic:
        print_error("'" + path + "' is not a volume of a Morvanta package");
        return kExitDamaged;
    case ParseResult::NotFirstVolume:
    case ParseResult::Malformed:
        print_error("'" + path + "' is not the first volume of a package, or its header is damaged");
        return kExitDamaged;
    case ParseResult::OutOfMemory:
        print_error("not enough memory to read the header of '" + path + "'");
        return kExitFailure;
    }
    uint32_t magic = 0;
    find_data_block(volume.data(), uint32_t(volume.size()), &magic);

    field("First volume", path);
    field("Dress", describe_dress(volume, magic));
    field("Volumes", header.volume_count ? std::to_string(header.volume_count)
                                         : "0 (the split did not finish; read as one volume)");
    field("Source file", printable(header.source_file_name));
    field("Encrypted", header.encrypted ? "yes" : "no");
    if (header.full_form) {
        field("Auto extract", header.auto_extract == 1 ? "yes (the welded ZIP file is unpacked)" : "no");
        field("Package name", printable(header.package_name ? header.package_name : ""));
        field("Extract path", printable(header.default_extract_path));
        field("Caption", printable(header.window_caption_text ? header.window_caption_text : ""));
        field("Description", printable(header.description_text ? header.description_text : ""));
        field("About text", printable(header.about_box_text ? header.about_box_text : ""));
        field("Picture", std::to_string(header.leftside_image_size) + "-byte image, " +
                             std::to_string(header.leftside_mask_size) + "-byte mask");
    }
    print_chain(path, volume, header.volume_count);
    free_package_header(&header);
    return kExitDone;
}

}  // namespace morvanta
