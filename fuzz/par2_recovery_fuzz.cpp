// Recovery files from outside: the packet bodies read directly, then the
// input as a recovery file in a scratch folder beside a small data file,
// loaded, the files checked against the set and, where the set allows,
// repaired. Nothing may appear outside the work folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "recovery/md5.h"
#include "recovery/par2_packets.h"
#include "recovery/recovery_set.h"

using namespace morvanta;

namespace {

const fuzz::ScratchFolder &scratch() {
    static fuzz::ScratchFolder folder;
    return folder;
}

// The data file the seeds' recovery set was made over (fuzz/make_seeds.cpp).
constexpr char kDataName[] = "data.bin";

void read_bodies(const uint8_t *data, size_t size) {
    uint64_t slice_size = 0;
    std::vector<Md5Digest> ids;
    par2_read_main(data, size, &slice_size, &ids);
    Par2FileEntry entry;
    par2_read_file_description(data, size, &entry);
    Md5Digest id{};
    std::vector<Par2SliceCheck> slices;
    par2_read_slice_checksums(data, size, &id, &slices);
    if (size >= 16) (void)par2_type_of(data);
    if (size >= 8) (void)read_le64(data);
}

// The packets of the input whose length fits it: offset and length.
std::vector<std::pair<size_t, size_t>> packets_in(const fuzz::Bytes &bytes) {
    std::vector<std::pair<size_t, size_t>> found;
    for (size_t at = 0; at + kPar2HeaderSize <= bytes.size(); ++at) {
        if (std::memcmp(bytes.data() + at, kPar2Magic, sizeof kPar2Magic) != 0) continue;
        uint64_t length = read_le64(bytes.data() + at + 8);
        if (length >= kPar2HeaderSize && length <= bytes.size() - at) found.push_back({at, size_t(length)});
    }
    return found;
}

// Makes the set ID of every packet the hash of the first main packet's body,
// as a set's ID is, and sets every packet's hash, so that mutated packets get
// past both checks to the readers behind them.
void fix_packet_hashes(fuzz::Bytes *bytes) {
    uint8_t *b = bytes->data();
    const auto packets = packets_in(*bytes);
    for (const auto &p : packets) {
        if (par2_type_of(b + p.first + 48) != Par2PacketType::Main) continue;
        Md5 md5;
        md5.update(b + p.first + kPar2HeaderSize, p.second - kPar2HeaderSize);
        const Md5Digest set_id = md5.finish();
        for (const auto &q : packets) std::memcpy(b + q.first + 32, set_id.data(), set_id.size());
        break;
    }
    for (const auto &p : packets) {
        Md5 md5;
        md5.update(b + p.first + 32, p.second - 32);
        const Md5Digest digest = md5.finish();
        std::memcpy(b + p.first + 16, digest.data(), digest.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    read_bodies(data, size);
    // The same bytes behind a packet header's 64 bytes.
    if (size > 64) read_bodies(data + 64, size - 64);

    const fuzz::ScratchFolder &folder = scratch();
    folder.clean_work();
    const std::string work = folder.work();
    // Inputs of even length get their set IDs and packet hashes set; odd ones keep what they hold.
    fuzz::Bytes recovery(data, data + size);
    if (size % 2 == 0) fix_packet_hashes(&recovery);
    if (!fuzz::write_file(work + "/set.par2", recovery.data(), recovery.size()))
        fuzz::fail("cannot write the recovery file");
    // A data file that differs from the seeds' in one slice: damaged.
    fuzz::Bytes bytes(3000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 3);
    for (size_t i = 1100; i < 1200; ++i) bytes[i] ^= 0x55;
    if (!fuzz::write_file(work + "/" + kDataName, bytes.data(), bytes.size())) fuzz::fail("cannot write the data file");

    RecoverySet set;
    std::string error_path;
    const bool verbose = std::getenv("MORVANTA_FUZZ_VERBOSE") != nullptr;
    RecoveryError loaded = load_recovery_set(work, kDataName, nullptr, &set, &error_path);
    if (verbose) std::fprintf(stderr, "recovery: loaded %d, %zu recovery slices\n", int(loaded), set.recovery.size());
    if (loaded == RecoveryError::None) {
        SetCheck check;
        RecoveryWatch watch;
        RecoveryError checked = check_files(set, work, nullptr, watch, &check, &error_path);
        bool repairable = checked == RecoveryError::None && !check.all_good() && check.repairable(set);
        RecoveryError repaired = repairable ? repair_files(set, check, work, nullptr, watch).error : RecoveryError::None;
        if (verbose) std::fprintf(stderr, "recovery: checked %d, repairable %d, repaired %d\n", int(checked), repairable, int(repaired));
    }
    folder.check_contained({});
    return 0;
}
