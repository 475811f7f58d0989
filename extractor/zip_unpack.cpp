#include "extractor/zip_unpack.h"

#include <cstdlib>
#include <cstring>

#include "extractor/text_buffer.h"
#include "package/paths.h"
#include "platform/path_join.h"
#include "unzip.h"

namespace morvanta {

bool entry_target_path(const char *extract_folder, const char *entry_name, char target[kMaxPath + 1]) {
    if (entry_name[0] == '/' || entry_name[0] == '\\' || std::strchr(entry_name, ':')) return false;
    // A component of exactly two dots, between slashes or backslashes.
    for (const char *p = entry_name; *p;) {
        size_t n = std::strcspn(p, "/\\");
        if (n == 2 && p[0] == '.' && p[1] == '.') return false;
        p += n;
        if (*p) ++p;
    }
    char name[kMaxPath + 1];
    size_t length = std::strlen(entry_name);
    if (length > kMaxPath) return false;
    std::memcpy(name, entry_name, length + 1);
    if (length && name[length - 1] == '/') name[length - 1] = 0;
    if (!join_path(target, kMaxPath + 1, extract_folder, name)) return false;
    char *relative = target + std::strlen(target) - std::strlen(name);
#ifdef _WIN32
    // Bars become colons: a colon made so would name a drive or a stream.
    if (std::strchr(relative, '|')) return false;
    convert_separators(relative);
#else
    for (char *p = relative; *p; ++p)
        if (*p == '\\') *p = '/';
#endif
    return true;
}

bool entry_sizes_possible(uint32_t method, uint64_t compressed, uint64_t uncompressed, uint64_t archive_size) {
    const uint64_t kDeflateMostGrowth = 1032;
    if (compressed > archive_size) return false;
    if (method == 0) return uncompressed <= compressed;
    if (method == Z_DEFLATED) return uncompressed <= compressed * kDeflateMostGrowth;
    return true;  // a method unzip cannot read is refused when the entry is opened
}

namespace {

// The entry's bytes, freed when they go out of scope.
struct EntryBuffer {
    uint8_t *bytes = nullptr;
    ~EntryBuffer() { std::free(bytes); }
};

void set_label(const Host *host, const char *what) {
    TextBuffer<kMaxPath + 40> text;
    text.add("Extracting \"").add(what).add("\". Please wait...");
    host_set_status(host, text.c_str());
}

// Reads the current entry whole; false when it cannot be read to its end.
bool read_entry(unzFile zip, uint8_t *buffer, uint32_t size) {
    // In pieces, so that no count passes what an int result can tell.
    const uint32_t kMostAtOnce = 1u << 30;
    for (uint32_t done = 0; done < size;) {
        uint32_t n = size - done < kMostAtOnce ? size - done : kMostAtOnce;
        int got = unzReadCurrentFile(zip, buffer + done, n);
        if (got <= 0) return false;
        done += uint32_t(got);
    }
    return true;
}

// Steps 4 to 17 of every entry, after the archive is open at its first entry.
int unpack_entries(ExtractorState *state, const Host *host, unzFile zip, uint64_t archive_size) {
    const FileOps &files = files_of(state);
    unz_global_info global = {};
    unzGetGlobalInfo(zip, &global);
    const uint32_t total = uint32_t(global.number_entry) + 1;
    host_set_progress_range(host, total);
    uint32_t steps = 1;  // the weld was the first step
    host_set_progress(host, steps);

    if (!files.folder_exists(state->extract_folder) && !files.create_folder(state->extract_folder))
        return kExtractCannotCreateFolder;

    bool overwrite_all = false;
    for (;;) {
        unz_file_info info = {};
        char name[kNameRecordSize] = {};
        unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        char target[kMaxPath + 1];
        // A name that does not fit its buffer is never used cut short.
        if (info.size_filename >= sizeof name || !entry_target_path(state->extract_folder, name, target))
            return kExtractCannotUnpack;
        size_t length = std::strlen(name);
        bool folder_entry = length > 0 && name[length - 1] == '/';
        char shown[kMaxPath + 1];
        split_path(target, folder_entry ? shown : nullptr, folder_entry ? nullptr : shown, nullptr, nullptr);
        set_label(host, shown);

        if (folder_entry) {
            if (!files.folder_exists(target) && !files.create_folder(target)) return kExtractCannotCreateFolder;
        } else {
            if (unzOpenCurrentFile(zip) != UNZ_OK || info.uncompressed_size > UINT32_MAX ||
                !entry_sizes_possible(uint32_t(info.compression_method), info.compressed_size,
                                      info.uncompressed_size, archive_size))
                return kExtractCannotUnpack;
            const uint32_t size = uint32_t(info.uncompressed_size);
            EntryBuffer entry;
            entry.bytes = static_cast<uint8_t *>(std::malloc(size ? size : 1));
            if (!entry.bytes) return kExtractNoMemory;
            if (!read_entry(zip, entry.bytes, size)) return kExtractCannotUnpack;
            if (cancel_seen(state, host)) return kExtractCancelled;
            if (unzCloseCurrentFile(zip) == UNZ_CRCERROR) return kExtractCannotUnpack;

            bool skip = false;
            if (!overwrite_all && file_exists(files, target)) {
                char file_name[kMaxPath + 1];
                split_path(target, nullptr, file_name, nullptr, nullptr);
                switch (host_ask_overwrite(host, file_name, true)) {
                    case OverwriteChoice::Yes: break;
                    case OverwriteChoice::YesToAll: overwrite_all = true; break;
                    case OverwriteChoice::Skip: skip = true; break;
                    case OverwriteChoice::Cancel: return kExtractCancelled;
                }
            }
            if (!skip) {
                FileHandle file = files.create_write(target);
                if (!file) return kExtractCannotCreateOutput;
                bool written = files.write(file, entry.bytes, size);
                files.close(file);  // complete, also when a cancel follows
                if (!written) return kExtractWriteFailed;
                if (cancel_seen(state, host)) return kExtractCancelled;
            }
        }
        host_set_progress(host, ++steps);
        int next = unzGoToNextFile(zip);
        if (next == UNZ_END_OF_LIST_OF_FILE) return kExtractDone;
        if (next != UNZ_OK) return kExtractCannotUnpack;
    }
}

// The archive's length; UINT64_MAX when it cannot be told (no limit then).
uint64_t archive_size(const FileOps &files, const char *path) {
    uint64_t size = UINT64_MAX;
    FileHandle file = files.open_read(path);
    if (!file) return size;
    if (!files.size(file, &size)) size = UINT64_MAX;
    files.close(file);
    return size;
}

}  // namespace

int unpack_zip(ExtractorState *state, const Host *host) {
    int code = kExtractCannotUnpack;
    unzFile zip = unzOpen(state->temporary_path);
    if (zip) {
        const uint64_t size = archive_size(files_of(state), state->temporary_path);
        if (unzGoToFirstFile(zip) == UNZ_OK) code = unpack_entries(state, host, zip, size);
        unzClose(zip);
    }
    files_of(state).remove(state->temporary_path);
    state->temporary_path[0] = 0;
    return code;
}

}  // namespace morvanta
