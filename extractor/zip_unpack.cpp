#include "extractor/zip_unpack.h"

#include <cstdlib>
#include <cstring>

#include "extractor/text_buffer.h"
#include "package/paths.h"
#include "platform/display_name.h"
#include "platform/local_path.h"
#include "platform/path_join.h"
#include "platform/text_encoding.h"
#include "unzip.h"

namespace morvanta {

namespace {

// A part of an entry's name, between separators, that Windows would not keep as written.
EntryRefusal part_refusal(const char *part, size_t n) {
    if (n == 0) return EntryRefusal::None;
    if (std::strspn(part, ".") >= n) return n == 2 ? EntryRefusal::LeadsOutside : EntryRefusal::DotsOnly;
    if (part[n - 1] == '.' || part[n - 1] == ' ') return EntryRefusal::DroppedEnding;
    char name[16];
    if (n < sizeof name) {
        std::memcpy(name, part, n);
        name[n] = 0;
        if (is_windows_device_name(name)) return EntryRefusal::DeviceName;
    }
    return EntryRefusal::None;
}

}  // namespace

bool entry_target_path(const char *extract_folder, const char *entry_name, char target[kMaxPath + 1],
                       EntryRefusal *why) {
    EntryRefusal refusal = EntryRefusal::None;
    if (entry_name[0] == '/' || entry_name[0] == '\\' || std::strchr(entry_name, ':')) refusal = EntryRefusal::LeadsOutside;
    for (const char *p = entry_name; *p && refusal == EntryRefusal::None;) {
        size_t n = std::strcspn(p, "/\\");
        refusal = part_refusal(p, n);
        p += n;
        if (*p) ++p;
    }
    char name[kMaxPath + 1];
    size_t length = std::strlen(entry_name);
    if (refusal == EntryRefusal::None && length > kMaxPath) refusal = EntryRefusal::TooLong;
    if (refusal == EntryRefusal::None) {
        std::memcpy(name, entry_name, length + 1);
        if (length && name[length - 1] == '/') name[length - 1] = 0;
        if (!join_path(target, kMaxPath + 1, extract_folder, name)) refusal = EntryRefusal::TooLong;
    }
    if (why) *why = refusal;
    if (refusal != EntryRefusal::None) return false;
    char *relative = target + std::strlen(target) - std::strlen(name);
#ifdef _WIN32
    // Bars become colons: a colon made so would name a drive or a stream.
    if (std::strchr(relative, '|')) {
        if (why) *why = EntryRefusal::LeadsOutside;
        return false;
    }
    convert_separators(relative);
#else
    for (char *p = relative; *p; ++p)
        if (*p == '\\') *p = '/';
#endif
    return true;
}

void entry_refusal_message(const ExtractorState *state, char text[kEntryTextSize]) {
    char shown[kShownNameLength + 1];
    shorten_in_middle(state->refused_entry, kShownNameLength, shown, sizeof shown);
    TextBuffer<kEntryTextSize> box;
    box.add("The entry \"").add(shown).add("\" cannot be unpacked under its name!\n");
    box.add(entry_refusal_reason(state->entry_refusal)).add("\nNothing of it was written.");
    std::memcpy(text, box.c_str(), std::strlen(box.c_str()) + 1);
}

const char *entry_refusal_reason(EntryRefusal why) {
    switch (why) {
    case EntryRefusal::LeadsOutside: return "Its name leads outside the folder to extract into.";
    case EntryRefusal::DotsOnly: return "A part of its name is made of dots only.";
    case EntryRefusal::DeviceName: return "A part of its name is a name Windows keeps for a device.";
    case EntryRefusal::DroppedEnding: return "A part of its name ends with a dot or a space, which Windows drops.";
    case EntryRefusal::NotInCodePage: return "Its name has characters that this system's code page cannot hold.";
    case EntryRefusal::TooLong: return "Its path in the folder to extract into is longer than 260 characters.";
    case EntryRefusal::SameAsEarlier:
        return "An earlier entry has the same name in other letter case, and Windows would make them one file.";
    case EntryRefusal::None: break;
    }
    return "";
}

namespace {

// General-purpose flag bit 11: the entry's name is UTF-8.
constexpr unsigned long kUtf8NameFlag = 1u << 11;

// An entry passes through this much memory at a time, whatever its size.
constexpr uint32_t kEntryPiece = 64 * 1024;

// The piece buffer of one unpacking, freed when it goes out of scope.
struct PieceBuffer {
    uint8_t *bytes = nullptr;
    ~PieceBuffer() { std::free(bytes); }
};

// The file entries unpacked so far, each as Windows tells names apart:
// letter case folded (ASCII, and the upper half of the ANSI code pages, as
// file_name_key does) and "/" as "\\". An entry that folds to one of them
// would take that entry's file, which is never done silently.
class UnpackedNames {
public:
    ~UnpackedNames() { std::free(text_); }
    // Whether an earlier entry folds to name.
    bool seen(const char *name) const {
        for (size_t at = 0; at < used_;) {
            const char *earlier = text_ + at;
            if (same_folded(earlier, name)) return true;
            at += std::strlen(earlier) + 1;
        }
        return false;
    }
    // Keeps name, folded; false when memory runs out.
    bool add(const char *name) {
        const size_t n = std::strlen(name) + 1;
        if (used_ + n > room_) {
            const size_t room = (used_ + n) * 2;
            char *grown = static_cast<char *>(std::realloc(text_, room));
            if (!grown) return false;
            text_ = grown;
            room_ = room;
        }
        for (size_t i = 0; i < n; ++i) text_[used_ + i] = fold(name[i]);
        used_ += n;
        return true;
    }

private:
    static char fold(char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '/') return '\\';
        return (u >= 'a' && u <= 'z') || u >= 0xE0 ? char(u - 0x20) : c;
    }
    static bool same_folded(const char *folded, const char *name) {
        for (; *folded || *name; ++folded, ++name)
            if (*folded != fold(*name)) return false;
        return true;
    }
    char *text_ = nullptr;
    size_t used_ = 0, room_ = 0;
};

void set_label(const Host *host, const char *what) { host_set_status(host, Activity::UnpackingEntry, what); }

// Creates the folders of an entry's target that are missing, from the extract
// folder down: every level from `start` (the first character of the entry's
// own part of target) up to the last separator, and with whole_path the
// target itself. A level that is there must be a folder of its own: a link,
// even one to a folder, or a file in the way ends it, so nothing is ever
// written outside the extract folder. The level that failed goes to failed.
bool make_entry_folders(const FileOps &files, const char *target, size_t start, bool whole_path,
                        char failed[kMaxPath + 1]) {
    char level[kMaxPath + 1];
    const size_t length = std::strlen(target);
    for (size_t end = start; end <= length; ++end) {
        bool at_level = end < length ? is_path_separator(target[end]) : whole_path;
        if (!at_level || end == start) continue;
        std::memcpy(level, target, end);
        level[end] = 0;
        FileInfo info;
        bool there = files.inspect ? files.inspect(level, false, &info) : files.folder_exists(level);
        if (files.inspect ? there && info.kind == FileKind::Folder : there) continue;
        if (!there && files.create_folder(level)) continue;
        std::memcpy(failed, level, end + 1);
        return false;
    }
    return true;
}

// Unpacks the open entry into its temporary file a piece at a time and checks
// its CRC-32; it is complete when this returns ExtractResult::Done.
ExtractResult unpack_entry(ExtractorState *state, const Host *host, unzFile zip, const char *target, uint32_t size,
                 uint8_t *piece) {
    const FileOps &files = files_of(state);
    if (!begin_output(files, &state->entry_pending, target)) {
        std::memcpy(state->failed_path, target, std::strlen(target) + 1);
        return ExtractResult::CannotCreateOutput;
    }
    for (uint32_t done = 0; done < size;) {
        const uint32_t n = size - done < kEntryPiece ? size - done : kEntryPiece;
        int got = unzReadCurrentFile(zip, piece, n);
        if (got <= 0) return ExtractResult::CannotUnpack;
        if (!files.write(state->entry_pending.file, piece, uint32_t(got))) return ExtractResult::WriteFailed;
        done += uint32_t(got);
    }
    if (cancel_seen(state, host)) return ExtractResult::Cancelled;
    if (unzCloseCurrentFile(zip) == UNZ_CRCERROR) return ExtractResult::CannotUnpack;
    return ExtractResult::Done;
}

// Steps 4 to 17 of every entry, after the archive is open at its first entry.
ExtractResult unpack_entries(ExtractorState *state, const Host *host, unzFile zip) {
    const FileOps &files = files_of(state);
    unz_global_info global = {};
    unzGetGlobalInfo(zip, &global);
    const uint32_t total = uint32_t(global.number_entry) + 1;
    host_set_progress_range(host, total);
    uint32_t steps = 1;  // the weld was the first step
    host_set_progress(host, steps);

    if (!files.folder_exists(state->extract_folder) && !files.create_folder(state->extract_folder)) {
        std::memcpy(state->failed_path, state->extract_folder, sizeof state->extract_folder);
        return ExtractResult::CannotCreateFolder;
    }

    bool overwrite_all = false;
    PieceBuffer piece;
    UnpackedNames unpacked;
    for (;;) {
        unz_file_info info = {};
        char stored[kNameRecordSize] = {};
        unzGetCurrentFileInfo(zip, &info, stored, sizeof stored, nullptr, 0, nullptr, 0);
        char name[kNameRecordSize] = {};
        char target[kMaxPath + 1];
        EntryRefusal refused = EntryRefusal::None;
        // A name that does not fit its buffer is never used cut short.
        if (info.size_filename >= sizeof stored) refused = EntryRefusal::TooLong;
        // A name flagged as UTF-8 is written in the system's own form, never read as ANSI bytes.
        else if ((info.flag & kUtf8NameFlag) && !utf8_to_local(stored, name, sizeof name))
            refused = EntryRefusal::NotInCodePage;
        else if (!(info.flag & kUtf8NameFlag)) std::memcpy(name, stored, sizeof name);
        if (refused == EntryRefusal::None) entry_target_path(state->extract_folder, name, target, &refused);
        size_t length = std::strlen(name);
        bool folder_entry = length > 0 && name[length - 1] == '/';
        if (refused == EntryRefusal::None && !folder_entry) {
            if (unpacked.seen(name)) refused = EntryRefusal::SameAsEarlier;
            else if (!unpacked.add(name)) return ExtractResult::NoMemory;
        }
        if (refused != EntryRefusal::None) {
            state->entry_refusal = refused;
            std::memcpy(state->refused_entry, name[0] ? name : stored, sizeof state->refused_entry);
            state->refused_entry[sizeof state->refused_entry - 1] = 0;
            return ExtractResult::CannotUnpack;
        }
        char shown[kMaxPath + 1];
        split_path(target, folder_entry ? shown : nullptr, folder_entry ? nullptr : shown, nullptr, nullptr);
        set_label(host, shown);

        // Many archivers write no folder entries: an entry's folders are
        // made as it comes, inside the extract folder only.
        const size_t own_part = std::strlen(target) - (length - (folder_entry ? 1 : 0));
        if (!make_entry_folders(files, target, own_part, folder_entry, state->failed_path))
            return ExtractResult::CannotCreateFolder;
        if (!folder_entry) {
            if (unzOpenCurrentFile(zip) != UNZ_OK || info.uncompressed_size > UINT32_MAX) return ExtractResult::CannotUnpack;
            if (!piece.bytes) piece.bytes = static_cast<uint8_t *>(std::malloc(kEntryPiece));
            if (!piece.bytes) return ExtractResult::NoMemory;
            ExtractResult code = unpack_entry(state, host, zip, target, uint32_t(info.uncompressed_size), piece.bytes);
            if (code != ExtractResult::Done) {
                abandon_output(files, &state->entry_pending);
                return code;
            }

            // Asked only now that the entry is known to be whole.
            bool skip = false;
            bool replace = overwrite_all;
            if (!overwrite_all && file_exists(files, target)) {
                char file_name[kMaxPath + 1];
                split_path(target, nullptr, file_name, nullptr, nullptr);
                switch (host_ask_overwrite(host, file_name, true)) {
                    case OverwriteChoice::Yes: replace = true; break;
                    case OverwriteChoice::YesToAll: replace = overwrite_all = true; break;
                    case OverwriteChoice::Skip: skip = true; break;
                    case OverwriteChoice::Cancel: abandon_output(files, &state->entry_pending); return ExtractResult::Cancelled;
                }
            }
            if (skip) {
                abandon_output(files, &state->entry_pending);
            } else {
                // Without the user's leave, a file that has appeared meanwhile stays.
                CommitResult put = commit_output(files, &state->entry_pending, target, replace);
                if (put == CommitResult::FlushFailed) return ExtractResult::WriteFailed;
                if (put != CommitResult::Done) {
                    std::memcpy(state->failed_path, target, std::strlen(target) + 1);
                    return ExtractResult::CannotCreateOutput;
                }
                if (cancel_seen(state, host)) return ExtractResult::Cancelled;
            }
        }
        host_set_progress(host, ++steps);
        int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE) return ExtractResult::Done;
        if (next != UNZ_OK) return ExtractResult::CannotUnpack;
    }
}

// Whether the archive is empty: nothing but its end record (and the
// comment it announces), which minizip cannot open, since it takes an end
// record at the very start of the file for none found.
bool is_empty_archive(const FileOps &files, const char *path) {
    FileHandle file = files.open_read(path);
    if (!file) return false;
    uint8_t end[22];
    uint64_t size = 0;
    const bool read = files.size(file, &size) && size >= sizeof end && files.read(file, end, sizeof end);
    files.close(file);
    static const uint8_t kEmpty[20] = {'P', 'K', 5, 6};  // no disks, no entries, no central directory
    return read && std::memcmp(end, kEmpty, sizeof kEmpty) == 0 &&
           size == sizeof end + (uint32_t(end[20]) | uint32_t(end[21]) << 8);
}

}  // namespace

ExtractResult unpack_zip(ExtractorState *state, const Host *host) {
    state->entry_refusal = EntryRefusal::None;
    state->refused_entry[0] = 0;
    ExtractResult code = ExtractResult::CannotUnpack;
    unzFile zip = unzOpen(state->temporary_path);
    if (!zip && is_empty_archive(files_of(state), state->temporary_path)) code = ExtractResult::Done;
    if (zip) {
        // An empty archive (its end record read, no entries) has nothing to unpack.
        unz_global_info global = {};
        if (unzGetGlobalInfo(zip, &global) == UNZ_OK && global.number_entry == 0) code = ExtractResult::Done;
        else if (unzGoToFirstFile(zip) == UNZ_OK) code = unpack_entries(state, host, zip);
        unzClose(zip);
    }
    files_of(state).remove(state->temporary_path);
    state->temporary_path[0] = 0;
    return code;
}

}  // namespace morvanta
