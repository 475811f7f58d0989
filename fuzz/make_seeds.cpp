// Writes the fuzz targets' seed corpora and dictionaries, made by the
// project's own code: packages of every dress split by the split engine, ZIP
// archives, leftside pictures, a recovery set, texts with special sequences.
// Usage: make_seeds FOLDER (seeds go to FOLDER/seeds/<target>, dictionaries
// to FOLDER/dicts/<target>.dict).
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/chain_format.h"
#include "fuzz/fuzz_support.h"
#include "package/volume_format.h"
#include "recovery/recovery_set.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"

using namespace morvanta;
using fuzz::Bytes;
namespace fs = std::filesystem;

namespace {

// Set once by main before any seed is made; put and dictionaries build their output paths from it.
fs::path g_out;

// Writes one seed under the target's own folder, made on demand. A failed write ends the whole run
// with status 1, so a corpus is not left short without notice. The name must be unique within its
// target, as it is the file name.
void put(const std::string &target, const std::string &name, const Bytes &bytes) {
    fs::create_directories(g_out / "seeds" / target);
    std::string path = (g_out / "seeds" / target / name).string();
    if (!fuzz::write_file(path, bytes.data(), bytes.size())) {
        std::fprintf(stderr, "make_seeds: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// Gives the same empty block for an empty file and for one that cannot be opened, so a caller that
// must tell them apart needs its own check.
Bytes read_all(const std::string &path) {
    Bytes b;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    uint8_t buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) b.insert(b.end(), buffer, buffer + n);
    std::fclose(f);
    return b;
}

// Repeatable noise: the same size and seed give the same bytes on every run, so seeds do not
// change between runs. Each byte comes from bits 16 to 23 of a linear congruential generator,
// because its lowest bits repeat after very few steps. With seed 0, x starts at 1, becomes
// 0x41C67EA6 and gives 0xC6.
Bytes pattern(size_t size, unsigned seed) {
    Bytes b(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto &v : b) v = uint8_t((x = x * 1103515245u + 12345u) >> 16);
    return b;
}

// Appends the low 16 bits, low byte first, and drops anything above them; sizes passed here must
// therefore stay under 65536.
void u16(Bytes *b, uint32_t v) { b->push_back(uint8_t(v)), b->push_back(uint8_t(v >> 8)); }
// The low half goes first, which keeps the whole value little-endian: 0x04034b50 comes out as 50
// 4B 03 04, the bytes "PK" 3 4.
void u32(Bytes *b, uint32_t v) { u16(b, v & 0xFFFF), u16(b, v >> 16); }

// A 256-colour BMP of side x side pixels: a colour ramp, or a grey mask.
Bytes bitmap(uint32_t side, bool mask) {
    Bytes b{'B', 'M'};
    // The pixels start after the 14-byte file header, the 40-byte info header and 256 palette
    // entries of 4 bytes, so at 1078. A side of 64 has 4096 pixels and makes a file of 5174 bytes.
    const uint32_t pixels = side * side, offset = 14 + 40 + 1024;
    u32(&b, offset + pixels), u32(&b, 0), u32(&b, offset);
    u32(&b, 40), u32(&b, side), u32(&b, side), u16(&b, 1), u16(&b, 8), u32(&b, 0), u32(&b, pixels);
    u32(&b, 2835), u32(&b, 2835), u32(&b, 256), u32(&b, 0);
    for (uint32_t i = 0; i < 256; ++i) {
        // Palette entries are stored blue, green, red, reserved. In a mask all three are equal, so
        // an index is its own grey level; in the ramp, index 10 gives blue 30, green 245, red 10.
        uint8_t c[4] = {uint8_t(mask ? i : i * 3), uint8_t(mask ? i : 255 - i), uint8_t(i), 0};
        b.insert(b.end(), c, c + 4);
    }
    // For a side of 64, the largest used here, both formulas reach at most 252, so no pixel wraps;
    // a larger side would.
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) b.push_back(uint8_t(mask ? (x * 4) ^ (y * 4) : x + y * 3));
    return b;
}

// A ZIP archive; entries with deflate set are deflated.
struct Entry {
    // A name that ends in a slash, with no bytes, stands for a folder.
    std::string name;
    Bytes bytes;
    bool deflate;
};
Bytes zip(const std::vector<Entry> &entries) {
    // Local headers and data go straight to out, while the directory records gather in central,
    // since the format wants them together behind the last entry.
    Bytes out, central;
    for (const Entry &e : entries) {
        // The checksum covers the bytes before compression, as ZIP requires for both methods. For
        // an entry without bytes zlib returns 0, the checksum of nothing.
        uint32_t crc = uint32_t(crc32(0, e.bytes.data(), uInt(e.bytes.size())));
        Bytes data = e.bytes;
        if (e.deflate) {
            // Room for the worst case plus a margin, so that the single deflate call below can
            // finish without a second output buffer.
            data.resize(compressBound(uLong(e.bytes.size())) + 64);
            z_stream z = {};
            // Negative window bits ask for a raw deflate stream. ZIP method 8 holds no zlib header
            // or checksum around the data, so a positive value would make entries that unpackers
            // reject.
            deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            z.next_in = const_cast<Bytef *>(e.bytes.data());
            z.avail_in = uInt(e.bytes.size());
            z.next_out = data.data();
            z.avail_out = uInt(data.size());
            deflate(&z, Z_FINISH);
            data.resize(z.total_out);
            deflateEnd(&z);
        }
        // The offset has to be taken before the local header is appended, because the directory
        // record points at that header's first byte.
        const uint32_t method = e.deflate ? 8 : 0, offset = uint32_t(out.size());
        // Flags of 0 mean that checksum and sizes stand in this header, not behind the data. The
        // date 0x21 packs year 0, month 1 and day 1; a plain 0 would name month 0 and day 0.
        u32(&out, 0x04034b50), u16(&out, 20), u16(&out, 0), u16(&out, method), u16(&out, 0), u16(&out, 0x21);
        u32(&out, crc), u32(&out, uint32_t(data.size())), u32(&out, uint32_t(e.bytes.size()));
        u16(&out, uint32_t(e.name.size())), u16(&out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), data.begin(), data.end());
        // Repeats method, checksum and sizes from the local header; a reader may use either copy,
        // so a change to one belongs in both.
        u32(&central, 0x02014b50), u16(&central, 20), u16(&central, 20), u16(&central, 0), u16(&central, method);
        u16(&central, 0), u16(&central, 0x21);
        u32(&central, crc), u32(&central, uint32_t(data.size())), u32(&central, uint32_t(e.bytes.size()));
        // After the name length come extra length, comment length and disk number, then the
        // internal and external attributes, all zero, and last the local header's offset.
        u16(&central, uint32_t(e.name.size())), u16(&central, 0), u16(&central, 0), u16(&central, 0);
        u16(&central, 0), u32(&central, 0), u32(&central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    // Taken before the directory is appended, so that it marks the directory's start. With no
    // entries, only the 22-byte end record below is written, which is still a valid empty archive.
    const uint32_t central_offset = uint32_t(out.size());
    out.insert(out.end(), central.begin(), central.end());
    u32(&out, 0x06054b50), u16(&out, 0), u16(&out, 0), u16(&out, uint32_t(entries.size()));
    u16(&out, uint32_t(entries.size())), u32(&out, uint32_t(central.size())), u32(&out, central_offset), u16(&out, 0);
    return out;
}

// Leaves out the terminating zero; text with a zero inside would be cut there.
Bytes text_bytes(const char *s) { return Bytes(s, s + std::strlen(s)); }

// One package: how its volumes are dressed and what it holds.
struct PackageKind {
    // Names the work folder, the seeds and the error messages, so no two kinds may share one.
    const char *label;
    // The first volume and those after it are dressed separately, which allows mixed chains such
    // as an executable followed by bare volumes.
    StubMode first, next;
    const char *password;  // null: not encrypted
    uint8_t password_flag;  // chain_password's index of it
    // For a ZIP source this is the size of its deflated report entry, not of the archive.
    size_t source_size;
    bool pictures;
    bool zip_source;
};

// Splits a package in folder and returns its volumes in chain order.
std::vector<fuzz::MemoryFile> split(const fs::path &folder, const PackageKind &kind) {
    // Starts from an empty folder, so that volumes of an earlier run cannot mix with the new ones.
    fs::remove_all(folder);
    fs::create_directories(folder / "out");
    const std::string f = folder.string() + "/";
    PackageSettings s = default_settings(f);
    s.sourceFile = f + (kind.zip_source ? "bundle.zip" : "report.txt");
    s.outputFolder = f + "out";
    // The package name and the extract path hold special sequences on purpose, the same ones the
    // specials dictionary offers as tokens.
    s.packageName = "Annual *a report";
    s.defExtractPath = "*p\\Annual\\*n";
    s.extractZip = kind.zip_source ? 1 : 0;
    s.firstCusStubFilename = f + "first.zip";
    s.nextCusStubFilename = f + "next.zip";
    // Each mode picks its stub file: none gives an empty name, executable the .stu file, custom
    // the small ZIP. The files themselves are written further down, before the header is built.
    s.headpieceFilename = kind.first == StubMode::None ? "" : kind.first == StubMode::Executable ? f + "Headpiece.stu" : s.firstCusStubFilename;
    s.tailpieceFilename = kind.next == StubMode::None ? "" : kind.next == StubMode::Executable ? f + "Tailpiece.stu" : s.nextCusStubFilename;
    s.encrypt = kind.password ? 1 : 0;
    s.password = kind.password ? kind.password : "";
    Bytes source = kind.zip_source ? zip({{"readme.txt", text_bytes("Read me first.\r\n"), false},
                                          {"docs/", {}, false},
                                          {"docs/report.txt", pattern(kind.source_size, 5), true}})
                                   : pattern(kind.source_size, 3);
    fuzz::write_file(s.sourceFile, source.data(), source.size());
    Bytes headpiece = pattern(400, 7), tailpiece = pattern(200, 8);
    // The headpiece is noise that only begins like a Windows executable; it is never run.
    headpiece[0] = 'M', headpiece[1] = 'Z';
    Bytes first_stub = zip({{"README.TXT", text_bytes("Run the first volume.\r\n"), false}});
    Bytes next_stub = zip({{"README.TXT", text_bytes("A next volume.\r\n"), false}});
    fuzz::write_file(f + "Headpiece.stu", headpiece.data(), headpiece.size());
    fuzz::write_file(f + "Tailpiece.stu", tailpiece.data(), tailpiece.size());
    fuzz::write_file(s.firstCusStubFilename, first_stub.data(), first_stub.size());
    fuzz::write_file(s.nextCusStubFilename, next_stub.data(), next_stub.size());

    const Bytes image = kind.pictures ? bitmap(64, false) : Bytes(), mask = kind.pictures ? bitmap(64, true) : Bytes();
    HeaderFields fields = header_fields_for(s, image, mask);
    ByteBlock header = build_package_header(fields);
    SplitInput input;
    // The input keeps a pointer to s, so changes to the volume size below reach the engine without
    // setting it again. Both s and the header block must outlive the last split_package call.
    input.settings = &s;
    input.header = header.data;
    input.header_size = header.size;
    // Several volumes: about the smallest size the engine takes.
    s.maxVolumeSize = 1;
    // A limit of 1 is a probe: when the engine refuses it, the outcome states the least sizes it
    // would accept.
    SplitOutcome made = split_package(input);
    if (made.result == SplitResult::VolumeSizeTooSmall) {
        // One limit holds for first and next volumes alike, so the larger minimum counts. Minimums
        // of 1500 and 700 would give a limit of 1564.
        uint32_t least = std::max(made.min_first_volume_size, made.min_next_volume_size);
        s.maxVolumeSize = least + 64;
        // Clears whatever the probe may have left, so that the output folder holds the second
        // split's volumes alone.
        fs::remove_all(folder / "out");
        fs::create_directories(folder / "out");
        made = split_package(input);
    }
    // Freed only now, as both splits read the header through input.
    block_free(&header);
    if (made.result != SplitResult::Done) {
        std::fprintf(stderr, "make_seeds: the split of %s failed with result %d\n", kind.label, int(made.result));
        std::exit(1);
    }
    std::vector<fuzz::MemoryFile> volumes;
    std::string name = made.first_volume_name;
    // Follows the chain as a reader would: the outcome names the first volume, and the name record
    // in each volume leads to the one after it.
    for (uint32_t i = 0; i < made.volumes_written; ++i) {
        Bytes bytes = read_all(f + "out/" + name);
        // The first volume goes under the fixed name that the chain format expects; the others
        // keep their names, because the name records refer to them.
        volumes.push_back({i == 0 ? std::string(fuzz::kFirstVolumeName) : name, bytes});
        char next[kNameRecordSize];
        if (i + 1 < made.volumes_written && !read_name_record(bytes.data(), uint32_t(bytes.size()), next)) {
            std::fprintf(stderr, "make_seeds: %s has no name record\n", name.c_str());
            std::exit(1);
        }
        name = next;
    }
    return volumes;
}

void packages(const fs::path &work) {
    const StubMode none = StubMode::None, exe = StubMode::Executable, custom = StubMode::Custom;
    // Values stand in the order of PackageKind's fields. A password and its flag must agree, or
    // the plain chain seed would be tried with the wrong password.
    const PackageKind kinds[] = {
        {"executable", exe, exe, nullptr, 0, 5000, false, false},
        {"bare", none, none, nullptr, 0, 5000, false, false},
        {"pseudo-zip", custom, custom, nullptr, 0, 5000, false, false},
        {"executable-first-bare-next", exe, none, nullptr, 0, 4500, true, false},
        {"bare-first-pseudo-zip-next", none, custom, nullptr, 0, 4500, false, false},
        {"encrypted-executable", exe, exe, "Tr0ub4dor&3", 1, 5000, false, false},
        {"encrypted-bare", none, none, "\xA7 p\xE4ss", 3, 4500, false, false},
        {"one-volume", exe, none, nullptr, 0, 300, false, false},
        {"empty", none, none, nullptr, 0, 0, false, false},
        {"auto-extract-zip", exe, custom, nullptr, 0, 5000, false, true},
    };
    for (const PackageKind &kind : kinds) {
        std::vector<fuzz::MemoryFile> volumes = split(work / kind.label, kind);
        put("first_volume", kind.label, volumes[0].bytes);
        put("volume_reader", kind.label, volumes[0].bytes);
        // Seed names count volumes from 1, so index 1 becomes "-2"; the first volume has its own
        // targets above.
        for (size_t i = 1; i < volumes.size(); ++i)
            put("next_volume", std::string(kind.label) + "-" + std::to_string(i + 1), volumes[i].bytes);
        put("weld_chain", kind.label, fuzz::join_chain(kind.password_flag, volumes));
        put("extract_chain", kind.label, fuzz::join_chain(kind.password_flag, volumes));
        // The same chain with a wrong password, and with its last volume missing.
        if (kind.password) put("weld_chain", std::string(kind.label) + "-wrong-password", fuzz::join_chain(2, volumes));
        // A chain of one volume is skipped, since cutting its last would leave nothing.
        if (volumes.size() > 1) {
            std::vector<fuzz::MemoryFile> short_chain(volumes.begin(), volumes.end() - 1);
            put("weld_chain", std::string(kind.label) + "-missing-last", fuzz::join_chain(kind.password_flag, short_chain));
        }
    }
}

// Volumes whose magic, or whose message end, lies across the reader's first
// window (64 KiB), and a full header that runs past it.
void long_volumes(const fs::path &work) {
    PackageKind kind{"long-header", StubMode::Executable, StubMode::Executable, nullptr, 0, 5000, true, false};
    std::vector<fuzz::MemoryFile> volumes = split(work / "long", kind);
    // Must equal the reader's window size; otherwise the positions below no longer fall on its
    // edge.
    const size_t window = 64 * 1024;
    uint8_t magic[kMagicLength];
    // The magic is formed at run time, because no file of the repository may hold it.
    form_magic(magic);
    // With a window of 65536 and a magic of 27 bytes, the first case leaves 10 magic bytes inside
    // and 17 beyond. The second ends the magic exactly at the edge, so the message starts past it.
    // The third keeps magic, message and tail inside, ending at 63607.
    for (size_t before : {window - 10, window - kMagicLength, window - 5000}) {
        Bytes v = pattern(before, 31);
        for (auto &b : v) b = b == 0 ? 1 : b;  // no zero byte, no stray magic
        v.insert(v.end(), magic, magic + kMagicLength);
        const char message[] = "Please run the first volume of the package!";
        // sizeof counts the terminating zero too, which is what marks the message's end.
        v.insert(v.end(), message, message + sizeof message);
        Bytes rest = pattern(3000, 32);
        v.insert(v.end(), rest.begin(), rest.end());
        put("volume_reader", "magic-at-" + std::to_string(before), v);
    }
    // The split package's first volume behind a stub that puts its header across the window.
    Bytes v = pattern(window - 6000, 33);
    v.insert(v.end(), volumes[0].bytes.begin(), volumes[0].bytes.end());
    put("volume_reader", "header-across-window", v);
}

void zips() {
    put("zip_unpack", "stored", zip({{"readme.txt", text_bytes("Hello.\r\n"), false}}));
    // Two kinds of deflate data: noise that hardly shrinks, and a run of one letter that becomes a
    // back-reference.
    put("zip_unpack", "deflated", zip({{"report.txt", pattern(3000, 9), true}, {"notes.txt", text_bytes("aaaaaaaaaaaaaaaaaaaaaaaa"), true}}));
    put("zip_unpack", "folders", zip({{"docs/", {}, false}, {"docs/a/", {}, false}, {"docs/a/b.txt", text_bytes("b"), false},
                                      {"docs/c.txt", pattern(100, 4), true}}));
    put("zip_unpack", "same-name-twice", zip({{"twice.txt", text_bytes("one"), false}, {"twice.txt", text_bytes("two"), true}}));
    // A harmless entry comes first, so the unpacker has already accepted something when it meets
    // the name that climbs out of the folder.
    put("zip_unpack", "refused-parent", zip({{"ok.txt", text_bytes("ok"), false}, {"../escape.txt", text_bytes("no"), false}}));
    put("zip_unpack", "empty", zip({}));
    // A stored entry that states 3.75 GB in both headers (offsets 22 and, in
    // the central directory, 24 past its start).
    Bytes big = zip({{"big.txt", text_bytes("hello"), false}});
    // The directory starts after the 30-byte local header, the 7-byte name and 5 data bytes, at
    // 42. Another name or content needs this sum changed.
    const size_t central = 30 + 7 + 5;
    // Writes 0xF0000000, little-endian, over the uncompressed size at 22 and at 66. The compressed
    // size stays 5, so the two sizes of a stored entry disagree.
    for (size_t at : {size_t(22), central + 24}) big[at] = 0, big[at + 1] = 0, big[at + 2] = 0, big[at + 3] = 0xF0;
    put("zip_unpack", "states-more-than-it-holds", big);
}

void pictures() {
    // Only the image carries a length; the mask is whatever follows it. The length has 16 bits,
    // enough for the largest picture here: 5174 bytes, stored as 36 14.
    auto pair = [](const Bytes &image, const Bytes &mask) {
        Bytes b;
        u16(&b, uint32_t(image.size()));
        b.insert(b.end(), image.begin(), image.end());
        b.insert(b.end(), mask.begin(), mask.end());
        return b;
    };
    put("leftside_picture", "default-64", pair(bitmap(64, false), bitmap(64, true)));
    put("leftside_picture", "small-8", pair(bitmap(8, false), bitmap(8, true)));
    put("leftside_picture", "odd-13", pair(bitmap(13, false), bitmap(13, true)));
}

void recovery(const fs::path &work) {
    const fs::path folder = work / "recovery";
    fs::remove_all(folder);
    fs::create_directories(folder);
    Bytes data(3000);
    // The par2_recovery target rebuilds data.bin with this formula and size, then damages bytes
    // 1100 to 1199. Name, size and formula must stay equal on both sides, or the seeds would
    // describe a different file.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    fuzz::write_file((folder / "data.bin").string(), data.data(), data.size());
    CreateRequest request;
    request.folder = folder.string();
    request.names = {"data.bin"};
    request.base_name = "data";
    // 3000 bytes make six slices, the last of 440 bytes. The target's damage lies wholly in the
    // third, bytes 1024 to 1535, so one slice needs repair.
    request.slice_size = 512;
    request.percent = 40;
    request.recovery_files = 2;
    CreateOutcome made = create_recovery_files(request);
    if (made.error != RecoveryError::None) {
        std::fprintf(stderr, "make_seeds: the recovery set cannot be made\n");
        std::exit(1);
    }
    // The target takes a single recovery file per input, so this joined seed is the one that
    // offers it the packets of all written files at once.
    Bytes all;
    for (const std::string &path : made.written) {
        Bytes bytes = read_all(path);
        put("par2_recovery", fs::path(path).filename().string(), bytes);
        all.insert(all.end(), bytes.begin(), bytes.end());
    }
    put("par2_recovery", "every-packet", all);
}

void texts() {
    // Each row holds seven texts in the order in which the specials_naming target reads them:
    // text, package name, source, folder, rule, extension, stub. The eighth string gives only its
    // first byte, the number.
    const char *const seeds[][8] = {
        {"Extracting \"*a\" (*n.*x)", "Annual", "C:\\Data\\report.txt", "C:\\Users\\Ann", "*n - *d2", "mrv", "", "\x07"},
        {"*p\\*A\\*n", "Big *a", "report.tar.gz", "C:\\Program Files", "*a3*h4*d9**", "exe", "Headpiece.stu", "\xff"},
        {"*t*w*s*d**", "x", "noext", "D:\\", "vol*a*", "", "C:\\stubs\\first.zip", "\x00"},
        {"C:\\Fixed\\Path", "", "", "", "*d", "zip", "first.zip", "\x24"},
    };
    int i = 0;
    for (const auto &fields : seeds) {
        Bytes b;
        for (int k = 0; k < 7; ++k) {
            b.insert(b.end(), fields[k], fields[k] + std::strlen(fields[k]));
            // The zero ends the text even when it is empty, so the fields after it keep their
            // places.
            b.push_back(0);
        }
        // Read by index rather than by length, so a number of 0 is still written.
        b.push_back(uint8_t(fields[7][0]));
        put("specials_naming", "texts-" + std::to_string(++i), b);
    }
}

// A dictionary entry, every byte escaped.
std::string entry(const std::string &name, const Bytes &bytes) {
    // Escaping every byte spares special handling of quotes, backslashes and zeros: the bytes of
    // "BM" under the name bm become bm="\x42\x4D".
    std::string s = name + "=\"";
    char hex[8];
    for (uint8_t c : bytes) std::snprintf(hex, sizeof hex, "\\x%02X", c), s += hex;
    return s + "\"\n";
}

void dictionaries() {
    fs::create_directories(g_out / "dicts");
    auto write = [](const std::string &target, const std::string &text) {
        std::string path = (g_out / "dicts" / (target + ".dict")).string();
        fuzz::write_file(path, reinterpret_cast<const uint8_t *>(text.data()), text.size());
    };
    uint8_t magic[kMagicLength];
    form_magic(magic);
    // These tokens are shared by all targets that read volumes; the two chain targets add the
    // separator between volumes.
    std::string volume = entry("magic", Bytes(magic, magic + kMagicLength));
    volume += entry("name_record_end", Bytes(kNameRecordSize, 0));
    volume += entry("exe_name", text_bytes("report - 02.exe"));
    write("first_volume", volume);
    write("volume_reader", volume);
    write("next_volume", volume);
    write("extract_chain", volume + entry("separator", Bytes(fuzz::kVolumeSeparator, fuzz::kVolumeSeparator + fuzz::kVolumeSeparatorLength)));
    write("weld_chain", volume + entry("separator", Bytes(fuzz::kVolumeSeparator, fuzz::kVolumeSeparator + fuzz::kVolumeSeparatorLength)) +
                            entry("volume_two", text_bytes("report - 02.mrv")));
    write("zip_unpack", entry("local", {'P', 'K', 3, 4}) + entry("central", {'P', 'K', 1, 2}) + entry("end", {'P', 'K', 5, 6}) +
                            entry("dotdot", text_bytes("../")) + entry("backslash", text_bytes("..\\")));
    std::string par2 = entry("magic", Bytes(kPar2Magic, kPar2Magic + 8));
    const Par2PacketType types[] = {Par2PacketType::Main, Par2PacketType::FileDescription, Par2PacketType::SliceChecksums,
                                    Par2PacketType::RecoverySlice, Par2PacketType::Creator};
    // The counter runs on into the specials loop, so types are named type1 to type5 and sequences
    // seq6 to seq19. The names only label the entries.
    int n = 0;
    for (Par2PacketType t : types) {
        const uint8_t *field = par2_type_field(t);
        par2 += entry("type" + std::to_string(++n), Bytes(field, field + 16));
    }
    write("par2_recovery", par2);
    std::string specials;
    for (const char *s : {"**", "*a", "*A", "*n", "*x", "*p", "*w", "*s", "*t", "*d", "*h", "*d9", "*h8", "*a6"})
        specials += entry("seq" + std::to_string(++n), text_bytes(s));
    write("specials_naming", specials);
    // The offset token is 1078 and the side token 64, both little-endian as in the seeds made by
    // bitmap, so the fuzzer can place these header values whole.
    write("leftside_picture", entry("bm", {'B', 'M'}) + entry("offset", {0x36, 4, 0, 0}) + entry("side", {64, 0, 0, 0}));
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    g_out = argv[1];
    // Old seeds are dropped first, so that a renamed or removed one does not linger; dictionaries
    // are simply written anew.
    fs::remove_all(g_out / "seeds");
    // Scratch space for the splits and the recovery set. It is removed only at the end, so a run
    // that stops on an error leaves its files there to look at.
    const fs::path work = g_out / "seed-work";
    packages(work);
    long_volumes(work);
    zips();
    pictures();
    recovery(work);
    texts();
    dictionaries();
    fs::remove_all(work);
    return 0;
}
