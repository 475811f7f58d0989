// morvanta-cli info: what a first volume says about its package, and which
// volumes of its chain are found beside it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/any_volume.h"
#include "cli/commands.h"
#include "cli/first_volume_reading.h"
#include "cli/exit_codes.h"
#include "cli/help_text.h"
#include "cli/printable_text.h"
#include "cli/reader_options.h"
#include "cli/system_error.h"
#include "cli/terminal_host.h"
#include "package/volume_format.h"
#include "package/volume_reader.h"
#include "platform/file.h"
#include "platform/local_path.h"
#include "package/volume_chain.h"

namespace morvanta {
namespace {

const char kIndent[] = "                ";  // the width of the field names below

// A text from the package, safe to print: CR LF line breaks become new lines
// under the value column; every other control character is shown as \xNN.
std::string printable_field(const char *text) {
    std::string out, line;
    for (const char *p = text;; ++p) {
        if (*p == '\r' && p[1] == '\n') continue;
        if (*p != '\n' && *p != 0) {
            line += *p;
            continue;
        }
        out += printable(line);
        line.clear();
        if (*p == 0) return out;
        out += '\n';
        out += kIndent;
    }
}

void field(const char *name, const std::string &value) {
    std::printf("%-15s %s\n", (std::string(name) + ":").c_str(), value.c_str());
}

std::string describe_dress(const uint8_t start[2], uint32_t magic_offset) {
    if (magic_offset == 0) return "bare (no stub: only the welder reads it)";
    std::string size = " (a stub of " + std::to_string(magic_offset) + " bytes)";
    if (magic_offset >= 2 && start[0] == 'M' && start[1] == 'Z') return "executable: runs the extractor" + size;
    if (magic_offset >= 2 && start[0] == 'P' && start[1] == 'K') return "custom: a pseudo ZIP file" + size;
    return "custom: a stub of its own kind" + size;
}

// The chain as far as the volumes' tails lead: each volume is opened for its
// last 263 bytes only. False, after the volume was named, when the chain
// cannot be followed to its end (a missing volume, a volume that is no
// regular file, a name that is no plain file name, a chain that loops): the
// package is incomplete or broken, as every other command finds it.
bool print_chain(const std::string &first_path, const FirstVolume &first, uint32_t count) {
    std::printf("Volumes found:\n");
    uint32_t total = count ? count : 1;
    std::printf("  %5u  %s\n", 1u, printable(local_file_name(first_path)).c_str());
    if (total == 1) return true;
    char record[kNameRecordSize];
    if (!read_name_record(first.tail, first.tail_count, record)) {
        std::printf("         (the name of volume 2 cannot be read from the first volume)\n");
        std::fflush(stdout);
        print_error("the name of volume 2 cannot be read from '" + printable(first_path) + "': the package is broken");
        return false;
    }
    VolumeTail tail;
    if (read_volume_tail(native_file_ops(), first_path.c_str(), &tail) != ChainVerdict::Ok) tail = VolumeTail();
    VolumeChain chain;
    if (chain.start(first_path.c_str(), tail.info, total, tail.size) != ChainVerdict::Ok) {
        print_error("not enough memory to read '" + printable(first_path) + "'");
        return false;
    }
    std::string name = record;
    for (uint32_t number = 2; number <= total; ++number) {
        const std::string shown = printable(name);
        const std::string volume = "volume " + std::to_string(number) + " '" + shown + "'";
        if (chain.step_to(name.c_str()) != ChainVerdict::Ok) {
            std::printf("  %5u  %s  (not a plain file name: not followed)\n", unsigned(number), shown.c_str());
            std::fflush(stdout);
            print_error(volume + " is not followed: its name is not a plain file name beside the first volume");
            return false;
        }
        const std::string path = chain.next_path();
        ChainVerdict read = read_volume_tail(native_file_ops(), path.c_str(), &tail);
        if (read == ChainVerdict::Missing) {
            std::printf("  %5u  %s  (missing)\n", unsigned(number), shown.c_str());
            std::fflush(stdout);
            print_error("volume " + std::to_string(number) + " '" + printable(path) + "' is missing");
            return false;
        }
        if (read == ChainVerdict::NotRegularFile) {
            std::printf("  %5u  %s  (not a regular file: the package is broken)\n", unsigned(number), shown.c_str());
            std::fflush(stdout);
            print_error("volume " + std::to_string(number) + " '" + printable(path) + "' is broken: it is not a regular file");
            return false;
        }
        // Info lists the volumes as they are found, whatever their lengths.
        ChainVerdict arrived = chain.arrive(tail.info, tail.size);
        if (arrived == ChainVerdict::ReachedTwice || arrived == ChainVerdict::NoMemory) {
            std::printf("  %5u  %s  (reached a second time: the chain loops, the package is broken)\n",
                        unsigned(number), shown.c_str());
            std::fflush(stdout);
            print_error(arrived == ChainVerdict::NoMemory
                            ? "not enough memory to read '" + printable(path) + "'"
                            : volume + " is reached a second time: the names of the volumes lead back to it");
            return false;
        }
        const char *note = number == total ? "" : !tail.named ? "  (its next-volume name cannot be read)" : "";
        std::printf("  %5u  %s%s\n", unsigned(number), shown.c_str(), note);
        if (*note) {
            std::fflush(stdout);
            print_error(volume + " is broken: the name of the next volume stored in it has no end");
            return false;
        }
        name = tail.next_name;
    }
    return true;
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
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    const std::string &path = options.first_volume;
    FirstVolume first;
    ParseResult result = ParseResult::Ok;
    if (!read_first_volume(path, HeaderDetail::All, &first, &result, &error)) {
        print_error(error);
        return kExitFailure;
    }
    if (first.not_regular_file) {
        print_error("'" + path + "' is broken: it is not a regular file");
        return kExitDamaged;
    }
    const PackageHeader &header = first.header;
    switch (result) {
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
    field("First volume", printable(path));
    field("Dress", describe_dress(first.start, first.magic));
    field("Volumes", header.volume_count ? std::to_string(header.volume_count)
                                         : "0 (the split did not finish; read as one volume)");
    field("Source file", printable_field(header.source_file_name));
    field("Encrypted", header.encrypted ? "yes" : "no");
    if (header.full_form) {
        field("Auto extract", header.auto_extract == 1 ? "yes (the welded ZIP file is unpacked)" : "no");
        field("Package name", printable_field(header.package_name ? header.package_name : ""));
        field("Extract path", printable_field(header.default_extract_path));
        field("Caption", printable_field(header.window_caption_text ? header.window_caption_text : ""));
        field("Description", printable_field(header.description_text ? header.description_text : ""));
        field("About text", printable_field(header.about_box_text ? header.about_box_text : ""));
        field("Picture", std::to_string(header.leftside_image_size) + "-byte image, " +
                             std::to_string(header.leftside_mask_size) + "-byte mask");
    }
    return print_chain(path, first, header.volume_count) ? kExitDone : kExitDamaged;
}

}  // namespace morvanta
