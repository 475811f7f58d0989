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
#include "cli/json_writer.h"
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

// Has to match what field() prints before a value: a column of 15 characters and one space.
const char kIndent[] = "                ";  // the width of the field names below

// A text from the package, safe to print: CR LF line breaks become new lines
// under the value column; every other control character is shown as \xNN.
std::string printable_field(const char *text) {
    // out collects the finished lines and line the current one: "a\r\nb" gives "a", a new line,
    // the indent and "b".
    std::string out, line;
    for (const char *p = text;; ++p) {
        // Looking at p[1] stays inside the text, since *p is not its ending null here. A '\r'
        // without '\n' after it is kept as an ordinary character.
        if (*p == '\r' && p[1] == '\n') continue;
        if (*p != '\n' && *p != 0) {
            line += *p;
            continue;
        }
        // printable() gets one line at a time, so the line breaks and the indent added here are
        // not converted themselves. The ending null comes through here too, which puts out the
        // last line.
        out += printable(line);
        line.clear();
        if (*p == 0) return out;
        out += '\n';
        out += kIndent;
    }
}

void field(const char *name, const std::string &value) {
    // The colon is joined to the name before padding, so it stays next to the name. A name of more
    // than 14 characters would push its value out of the column.
    std::printf("%-15s %s\n", (std::string(name) + ":").c_str(), value.c_str());
}

// magic_offset is also the size of the stub before the data. The two start bytes count as a
// signature only when the stub is at least 2 bytes long; with a shorter one they would reach into
// the data behind it. print_info_json() makes the same tests, so a new kind has to be added in
// both places.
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
// package is incomplete or broken, as every other command finds it. With
// json, each volume goes into its array instead of onto the terminal.
bool print_chain(const std::string &first_path, const FirstVolume &first, uint32_t count, JsonWriter *json) {
    // One volume's line, or its entry: verdict is the entry's word, note the line's.
    auto entry = [json](uint32_t number, const std::string &name, const std::string &path, const uint64_t *size,
                        const char *verdict, const char *note) {
        if (!json) return (void)std::printf("  %5u  %s%s\n", unsigned(number), printable(name).c_str(), note);
        json->begin_object();
        json->key("number"), json->number(number);
        json->key("path"), json->text(path);
        json->key("size");
        // size is null for a volume whose length is not known, such as a missing one; the key is
        // still written, with a JSON null.
        size ? json->number(*size) : json->null();
        json->key("verdict"), json->text(verdict);
        json->end_object();
    };
    if (!json) std::printf("Volumes found:\n");
    // A count of 0 is treated as a package of one volume, as run_info() says in its "Volumes"
    // line.
    uint32_t total = count ? count : 1;
    VolumeTail tail;
    // A failed read does not end the listing: the tail is reset to a fresh one, dropping anything
    // partly filled in, and volume 1 is still listed, as the caller has already read its header.
    if (read_volume_tail(native_file_ops(), first_path.c_str(), &tail) != ChainVerdict::Ok) tail = VolumeTail();
    entry(1, local_file_name(first_path), first_path, &tail.size, "found", "");
    // A single volume has no next name to follow, so the name record is not looked at.
    if (total == 1) return true;
    char record[kNameRecordSize];
    if (!read_name_record(first.tail, first.tail_count, record)) {
        if (!json) std::printf("         (the name of volume 2 cannot be read from the first volume)\n");
        // Standard output may be buffered while the error goes to another stream; flushing first
        // keeps the lines in order when both reach the same terminal. The same holds for the
        // flushes below.
        std::fflush(stdout);
        print_error("the name of volume 2 cannot be read from '" + printable(first_path) + "': the package is broken");
        return false;
    }
    VolumeChain chain;
    // The chain starts from what was read of volume 1, its tail and size, so the walk below begins
    // with the name in record, that of volume 2.
    if (chain.start(first_path.c_str(), tail.info, total, tail.size) != ChainVerdict::Ok) {
        print_error("not enough memory to read '" + printable(first_path) + "'");
        return false;
    }
    // Info lists the volumes as they are found, whatever their lengths.
    using Entry = decltype(entry);
    // list captures nothing and gets entry through the context pointer, which it casts back to the
    // closure's type; entry has to outlive the walk.
    auto list = [](void *context, const VolumeChain &at, const VolumeTail &found, ChainVerdict read) {
        if (read != ChainVerdict::Ok) return true;  // the walk ends at it, said below
        // The last volume needs no next name, so a missing name counts against the earlier ones
        // only. Such a volume is still listed with its size, because the file itself was found.
        const bool unreadable = !at.last() && !found.named;
        (*static_cast<const Entry *>(context))(at.number(), at.name(), at.path(), &found.size,
                                               unreadable ? "name_unreadable" : "found",
                                               unreadable ? "  (its next-volume name cannot be read)" : "");
        return true;
    };
    TailStop stop;
    ChainVerdict verdict = follow_volume_tails(native_file_ops(), &chain, record, list, &entry, &stop);
    if (verdict == ChainVerdict::Ok) return true;
    std::fflush(stdout);
    // For these two verdicts the trouble is the name of the following volume, while stop.number
    // counts the one before it: a stop at 2 is reported as volume 3.
    const bool stepping = verdict == ChainVerdict::NameNotPlain || verdict == ChainVerdict::PathTooLong;
    const uint32_t number = stepping ? stop.number + 1 : stop.number;
    const std::string shown = printable(stop.name);
    const std::string volume = "volume " + std::to_string(number) + " '" + shown + "'";
    // The cases that show this path, a missing volume, one that is no regular file and the
    // default, take next_path(), the place the chain was about to step to.
    const std::string path = stepping || verdict == ChainVerdict::NameWithoutEnd ? chain.path() : chain.next_path();
    const std::string numbered = "volume " + std::to_string(number) + " '" + printable(path) + "'";
    switch (verdict) {
    case ChainVerdict::NameNotPlain:
    case ChainVerdict::PathTooLong:
        // The refused name stands in the path field as well, since it is not joined to a folder,
        // and the size is null.
        entry(number, stop.name, stop.name, nullptr, "not_plain_name", "  (not a plain file name: not followed)");
        std::fflush(stdout);
        print_error(volume + " is not followed: its name is not a plain file name beside the first volume");
        break;
    case ChainVerdict::Missing:
        entry(number, stop.name, path, nullptr, "missing", "  (missing)");
        std::fflush(stdout);
        print_error(numbered + " is missing");
        break;
    case ChainVerdict::NotRegularFile:
        entry(number, stop.name, path, nullptr, "not_regular_file", "  (not a regular file: the package is broken)");
        std::fflush(stdout);
        print_error(numbered + " is broken: it is not a regular file");
        break;
    case ChainVerdict::NameWithoutEnd:
        print_error(volume + " is broken: the name of the next volume stored in it has no end");
        break;
    default:  // ReachedTwice, NoMemory
        entry(number, stop.name, path, nullptr, "reached_twice",
              "  (reached a second time: the chain loops, the package is broken)");
        std::fflush(stdout);
        print_error(verdict == ChainVerdict::NoMemory
                        ? "not enough memory to read '" + printable(chain.path()) + "'"
                        : volume + " is reached a second time: the names of the volumes lead back to it");
        break;
    }
    // Every stop before the end of the chain comes here, whatever was listed before it; both
    // callers turn false into kExitDamaged.
    return false;
}

// What info finds, as one JSON document on standard output (the fields are
// in the manual page).
int print_info_json(const std::string &path, const std::string &given, const FirstVolume &first) {
    const PackageHeader &header = first.header;
    // The document is collected in memory and written in one piece at the end. A broken chain
    // therefore still gives a whole document, with "complete" false, while its error line goes to
    // standard error.
    JsonWriter json;
    json.begin_object();
    json.key("first_volume"), json.text(path);
    // Differs from "first_volume" when the user named a later volume and take_first_volume()
    // replaced it.
    json.key("given"), json.text(given);
    const bool mz = first.magic >= 2 && first.start[0] == 'M' && first.start[1] == 'Z';
    const bool pk = first.magic >= 2 && first.start[0] == 'P' && first.start[1] == 'K';
    json.key("dress"), json.text(first.magic == 0 ? "bare" : mz ? "executable" : pk ? "custom_zip" : "custom");
    json.key("stub_size"), json.number(first.magic);
    json.key("volume_count"), json.number(header.volume_count);
    json.key("source_file"), json.text(header.source_file_name);
    json.key("encrypted"), json.boolean(header.encrypted != 0);
    auto optional_text = [&](const char *key, const char *value) {
        json.key(key);
        // Null means that the header is not of the full form and has no such field; an empty
        // string means that the field is there without a text.
        header.full_form ? json.text(value ? value : "") : json.null();
    };
    json.key("auto_extract");
    header.full_form ? json.boolean(header.auto_extract == 1) : json.null();
    optional_text("package_name", header.package_name);
    optional_text("extract_path", header.default_extract_path);
    optional_text("caption", header.window_caption_text);
    optional_text("description", header.description_text);
    optional_text("about_text", header.about_box_text);
    json.key("picture_size");
    header.full_form ? json.number(header.leftside_image_size) : json.null();
    json.key("mask_size");
    header.full_form ? json.number(header.leftside_mask_size) : json.null();
    json.key("volumes");
    json.begin_array();
    // Has to run between begin_array() and end_array(), because it adds the volume objects itself.
    // Its result is known only after the walk, so "complete" follows the array.
    bool complete = print_chain(path, first, header.volume_count, &json);
    json.end_array();
    json.key("complete"), json.boolean(complete);
    json.end_object();
    std::fputs(json.document().c_str(), stdout);
    return complete ? kExitDone : kExitDamaged;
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
    // Copied before take_first_volume() overwrites the option, so that the JSON output can show
    // both paths.
    const std::string given = options.first_volume;
    int taken = take_first_volume(&options.first_volume);
    if (taken != kStepOk) return taken;
    const std::string &path = options.first_volume;
    FirstVolume first;
    ParseResult result = ParseResult::Ok;
    // Two kinds of failure are kept apart: false means that the file could not be read and gives
    // kExitFailure, while result tells what the bytes read turned out to be.
    if (!read_first_volume(path, HeaderDetail::All, &first, &result, &error)) {
        print_error(error);
        return kExitFailure;
    }
    // Tested before result, so that the message names the kind of file and not a header that does
    // not parse.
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
    // Branches off after the checks above, so those errors print a message and no JSON document.
    if (options.json) return print_info_json(path, given, first);
    field("First volume", printable(path));
    field("Dress", describe_dress(first.start, first.magic));
    field("Volumes", header.volume_count ? std::to_string(header.volume_count)
                                         : "0 (the split did not finish; read as one volume)");
    field("Source file", printable_field(header.source_file_name));
    field("Encrypted", header.encrypted ? "yes" : "no");
    // The fields below belong to the full form of the header; for another form their lines are
    // left out, where the JSON output has nulls.
    if (header.full_form) {
        field("Auto extract", header.auto_extract == 1 ? "yes (the welded ZIP file is unpacked)" : "no");
        // printable_field() reads through its pointer at once, so a text that may be null is
        // replaced by an empty one first.
        field("Package name", printable_field(header.package_name ? header.package_name : ""));
        field("Extract path", printable_field(header.default_extract_path));
        field("Caption", printable_field(header.window_caption_text ? header.window_caption_text : ""));
        field("Description", printable_field(header.description_text ? header.description_text : ""));
        field("About text", printable_field(header.about_box_text ? header.about_box_text : ""));
        field("Picture", std::to_string(header.leftside_image_size) + "-byte image, " +
                             std::to_string(header.leftside_mask_size) + "-byte mask");
    }
    // The chain comes last: the header fields are already printed when a volume turns out to be
    // missing, and the exit code alone then differs from that of a whole package.
    return print_chain(path, first, header.volume_count, nullptr) ? kExitDone : kExitDamaged;
}

}  // namespace morvanta
