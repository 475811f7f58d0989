#include "recovery/recovery_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <cstring>
#include <map>
#include <set>
#include <algorithm>

#include "support/temp_folder.h"

namespace morvanta {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

// The system's files, counting the bytes read and the volumes (.mrv) opened.
uint64_t g_bytes_read = 0, g_volumes_opened = 0;
FileOps counting_file_ops() {
    g_bytes_read = g_volumes_opened = 0;
    FileOps ops = native_file_ops();
    ops.read = [](FileHandle file, void *buffer, uint32_t count) {
        g_bytes_read += count;
        return native_file_ops().read(file, buffer, count);
    };
    ops.open_read = [](const char *path) {
        const std::string p(path);
        g_volumes_opened += p.size() > 4 && p.compare(p.size() - 4, 4, ".mrv") == 0;
        return native_file_ops().open_read(path);
    };
    return ops;
}

// Five files like the volumes of a package, the last one shorter.
class RecoverySetTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 1; i <= 5; ++i) {
            std::string name = "pkg - 0" + std::to_string(i) + ".mrv";
            names_.push_back(name);
            originals_[name] = test::pattern(i == 5 ? 12345 : 50000, unsigned(i));
            ASSERT_TRUE(test::write_bytes(folder_.file(name), originals_[name]));
        }
    }

    CreateOutcome create(uint32_t percent, uint32_t files = 0, uint64_t memory_budget = 0) {
        CreateRequest request;
        request.memory_budget = memory_budget;
        request.folder = folder_.path();
        request.names = names_;
        request.base_name = "pkg";
        request.percent = percent;
        request.recovery_files = files;
        return create_recovery_files(request);
    }

    // Loads the set, checks the files, repairs them.
    RecoveryError repair(SetCheck *check, RepairOutcome *outcome, uint64_t memory_budget = 0) {
        RecoverySet set;
        std::string path;
        RecoveryError error = load_recovery_set(folder_.path(), names_[0], nullptr, &set, &path);
        if (error != RecoveryError::None) return error;
        error = check_files(set, folder_.path(), nullptr, RecoveryWatch(), check, &path);
        if (error != RecoveryError::None) return error;
        *outcome = repair_files(set, *check, folder_.path(), nullptr, RecoveryWatch(), memory_budget);
        return outcome->error;
    }

    void expect_originals() {
        for (const auto &item : originals_) EXPECT_EQ(test::load_bytes(folder_.file(item.first)), item.second) << item.first;
    }

    std::map<std::string, Bytes> snapshot() {
        std::map<std::string, Bytes> files;
        for (const auto &entry : fs::directory_iterator(folder_.path()))
            files[entry.path().filename().string()] = test::load_bytes(entry.path().string());
        return files;
    }

    test::TempFolder folder_;
    std::vector<std::string> names_;
    std::map<std::string, Bytes> originals_;
};

TEST_F(RecoverySetTest, WritesIndexAndVolumeFilesNamedAfterTheBase) {
    CreateOutcome out = create(50, 3);
    ASSERT_EQ(out.error, RecoveryError::None);
    EXPECT_EQ(out.slice_size, 4096u);
    EXPECT_EQ(out.input_slices, 4 * 13 + 4u);
    EXPECT_EQ(out.recovery_slices, 28u);
    std::vector<std::string> expected = {"pkg.par2", "pkg.vol00+10.par2", "pkg.vol10+09.par2", "pkg.vol19+09.par2"};
    ASSERT_EQ(out.written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(out.written[i], folder_.file(expected[i]));
    // Made again, the files are there: refused, nothing changed.
    auto before = snapshot();
    CreateOutcome again = create(50, 3);
    EXPECT_EQ(again.error, RecoveryError::Exists);
    EXPECT_EQ(again.path, folder_.file("pkg.par2"));
    EXPECT_EQ(snapshot(), before);
}

// Recovery data larger than the memory budget is made in bands of the slices,
// reading the files again for each: the same files come out.
TEST_F(RecoverySetTest, BandsOfTheSlicesMakeTheSameFiles) {
    ASSERT_EQ(create(50, 3).error, RecoveryError::None);
    auto whole = snapshot();
    for (const auto &entry : fs::directory_iterator(folder_.path()))
        if (entry.path().extension() == ".par2") fs::remove(entry.path());
    ASSERT_EQ(create(50, 3, 28 * 1000).error, RecoveryError::None);  // bands of 960 bytes: five of them
    EXPECT_EQ(snapshot(), whole);
}

TEST_F(RecoverySetTest, RepairsWhatTheRecoveryDataCovers) {
    struct Case {
        const char *what;
        std::function<void(const test::TempFolder &)> damage;
        std::vector<std::string> rebuilt;
    } cases[] = {
        {"nothing wrong", [](const test::TempFolder &) {}, {}},
        {"one volume lost", [](const test::TempFolder &f) { fs::remove(f.file("pkg - 02.mrv")); }, {"pkg - 02.mrv"}},
        {"two volumes lost, the last one short",
         [](const test::TempFolder &f) {
             fs::remove(f.file("pkg - 01.mrv"));
             fs::remove(f.file("pkg - 05.mrv"));
         },
         {"pkg - 01.mrv", "pkg - 05.mrv"}},
        {"a byte flipped",
         [](const test::TempFolder &f) {
             Bytes b = test::load_bytes(f.file("pkg - 03.mrv"));
             b[40000] ^= 0x20;
             test::write_bytes(f.file("pkg - 03.mrv"), b);
         },
         {"pkg - 03.mrv"}},
        {"a volume truncated, another grown",
         [](const test::TempFolder &f) {
             fs::resize_file(f.file("pkg - 04.mrv"), 30001);
             fs::resize_file(f.file("pkg - 02.mrv"), 50100);
         },
         {"pkg - 02.mrv", "pkg - 04.mrv"}},
        {"a volume lost and recovery files damaged",
         [](const test::TempFolder &f) {
             fs::remove(f.file("pkg - 02.mrv"));
             fs::remove(f.file("pkg.par2"));
             // Bytes in the middle of one recovery file: the packets there fail their hash.
             Bytes b = test::load_bytes(f.file("pkg.vol00+10.par2"));
             for (size_t i = b.size() / 2; i < b.size() / 2 + 5000; ++i) b[i] = 0;
             test::write_bytes(f.file("pkg.vol00+10.par2"), b);
         },
         {"pkg - 02.mrv"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto &entry : fs::directory_iterator(folder_.path())) fs::remove(entry.path());
        for (const auto &item : originals_) test::write_bytes(folder_.file(item.first), item.second);
        ASSERT_EQ(create(50, 3).error, RecoveryError::None);
        c.damage(folder_);
        SetCheck check;
        RepairOutcome outcome;
        ASSERT_EQ(repair(&check, &outcome), RecoveryError::None);
        EXPECT_EQ(outcome.rebuilt, c.rebuilt);
        expect_originals();
        // A damaged volume is kept aside, never overwritten.
        for (const std::string &kept : outcome.kept) EXPECT_TRUE(fs::exists(kept)) << kept;
    }
}

// Rebuilt slices larger than the memory budget are made in bands, a pass
// over the data for each: the same files come out.
TEST_F(RecoverySetTest, RepairsInBandsWithinTheMemoryBudget) {
    ASSERT_EQ(create(60).error, RecoveryError::None);
    fs::remove(folder_.file("pkg - 02.mrv"));
    Bytes b = test::load_bytes(folder_.file("pkg - 05.mrv"));
    b[10000] ^= 4;
    test::write_bytes(folder_.file("pkg - 05.mrv"), b);
    SetCheck check;
    RepairOutcome outcome;
    ASSERT_EQ(repair(&check, &outcome, 10000), RecoveryError::None);  // 14 slices: bands of 704 bytes
    EXPECT_EQ(outcome.rebuilt.size(), 2u);
    expect_originals();
}

// A repair in two steps: the rebuilt files are written and checked beside
// the volumes under their rebuilding names, and only then put in place or
// taken away again, the folder as it was.
TEST_F(RecoverySetTest, AStagedRepairIsCommittedOrDiscardedWhole) {
    for (bool commit : {false, true}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        for (const auto &entry : fs::directory_iterator(folder_.path())) fs::remove(entry.path());
        for (const auto &item : originals_) test::write_bytes(folder_.file(item.first), item.second);
        ASSERT_EQ(create(50).error, RecoveryError::None);
        fs::remove(folder_.file("pkg - 02.mrv"));
        Bytes b = test::load_bytes(folder_.file("pkg - 04.mrv"));
        b[100] ^= 1;
        test::write_bytes(folder_.file("pkg - 04.mrv"), b);
        const auto before = snapshot();
        RecoverySet set;
        SetCheck check;
        std::string path;
        ASSERT_EQ(load_recovery_set(folder_.path(), names_[0], nullptr, &set, &path), RecoveryError::None);
        ASSERT_EQ(check_files(set, folder_.path(), nullptr, RecoveryWatch(), &check, &path), RecoveryError::None);
        StagedRepair staged;
        ASSERT_EQ(stage_repair(set, check, folder_.path(), nullptr, RecoveryWatch(), 0, &staged).error,
                  RecoveryError::None);
        ASSERT_EQ(staged.files.size(), 2u);
        for (const StagedRepair::File &f : staged.files) {
            EXPECT_EQ(f.temporary, folder_.file(rebuilding_name(set, set.files[f.file].name)));
            EXPECT_EQ(test::load_bytes(f.temporary), originals_[set.files[f.file].name]);
        }
        auto staging = snapshot();
        for (const StagedRepair::File &f : staged.files) staging.erase(fs::path(f.temporary).filename().string());
        EXPECT_EQ(staging, before);  // nothing else touched yet
        if (!commit) {
            discard_repair(nullptr, &staged);
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        RepairOutcome outcome = commit_repair(set, folder_.path(), nullptr, &staged);
        EXPECT_EQ(outcome.error, RecoveryError::None);
        EXPECT_EQ(outcome.rebuilt.size(), 2u);
        expect_originals();
        EXPECT_EQ(test::load_bytes(folder_.file("pkg - 04.mrv.damaged")), b);
    }
}

// What a killed repair leaves is known by its name (the volume's, the set's
// ID, ".rebuilding") and removed by the next repair with that set; anything
// it cannot have written stays.
TEST_F(RecoverySetTest, LeftoversOfAKilledRepairAreRemovedByTheNext) {
    ASSERT_EQ(create(50).error, RecoveryError::None);
    RecoverySet set;
    std::string path;
    ASSERT_EQ(load_recovery_set(folder_.path(), names_[0], nullptr, &set, &path), RecoveryError::None);
    const std::string ours = rebuilding_name(set, "pkg - 02.mrv");
    EXPECT_EQ(ours.size(), std::string("pkg - 02.mrv.12345678.rebuilding").size());
    struct Leftover {
        std::string name;
        size_t size;
        bool removed;
    } leftovers[] = {
        {ours, 20000, true},                                    // cut short by the kill
        {ours + "2", 50000, true},                              // a second one, whole
        {rebuilding_name(set, "pkg - 05.mrv"), 12346, false},  // longer than its volume
        {rebuilding_name(set, "other.bin"), 10, false},        // no file of the set
        {"pkg - 02.mrv.rebuilding", 10, false},                 // no set's ID
        {ours + "x", 10, false},
    };
    for (const Leftover &l : leftovers) ASSERT_TRUE(test::write_bytes(folder_.file(l.name), test::pattern(l.size, 3)));
    fs::create_directory(folder_.file(rebuilding_name(set, "pkg - 03.mrv")));  // a folder stays
    std::vector<std::string> expected;
    for (const Leftover &l : leftovers)
        if (l.removed) expected.push_back(folder_.file(l.name));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(remove_repair_leftovers(set, folder_.path(), nullptr), expected);
    for (const Leftover &l : leftovers) EXPECT_EQ(fs::exists(folder_.file(l.name)), !l.removed) << l.name;
    EXPECT_TRUE(fs::is_directory(folder_.file(rebuilding_name(set, "pkg - 03.mrv"))));
    expect_originals();
}

TEST_F(RecoverySetTest, TooLittleRecoveryDataChangesNothing) {
    ASSERT_EQ(create(10).error, RecoveryError::None);  // 6 recovery slices
    Bytes b = test::load_bytes(folder_.file("pkg - 03.mrv"));
    for (size_t i = 0; i < b.size(); i += 4096) b[i] ^= 1;  // every slice of it
    test::write_bytes(folder_.file("pkg - 03.mrv"), b);
    auto before = snapshot();
    SetCheck check;
    RepairOutcome outcome;
    EXPECT_EQ(repair(&check, &outcome), RecoveryError::NotEnough);
    EXPECT_EQ(check.missing_slices, 13u);
    EXPECT_EQ(snapshot(), before);
}

TEST_F(RecoverySetTest, FindsNoSetForAnotherFile) {
    ASSERT_EQ(create(10).error, RecoveryError::None);
    RecoverySet set;
    std::string path;
    EXPECT_EQ(load_recovery_set(folder_.path(), "other - 01.mrv", nullptr, &set, &path), RecoveryError::NoRecoverySet);
}

// A set over other files, or an earlier set over these, beside the set of the
// package: the set whose descriptions match the files on disk is taken; where
// none does, or two sets each match some of them, none is.
TEST_F(RecoverySetTest, TakesTheSetThatMatchesTheFilesOrNone) {
    ASSERT_EQ(create(20).error, RecoveryError::None);
    auto ours = snapshot();
    auto load = [this](std::string *path) {
        RecoverySet set;
        return load_recovery_set(folder_.path(), names_[0], nullptr, &set, path);
    };
    // Files 4 and 5 made anew, with a set over them under another name.
    for (int i : {4, 5}) {
        std::string name = names_[size_t(i - 1)];
        ASSERT_TRUE(test::write_bytes(folder_.file(name), test::pattern(i == 5 ? 12000 : 50000, unsigned(40 + i))));
    }
    CreateRequest request;
    request.folder = folder_.path();
    request.names = names_;
    request.base_name = "newer";
    request.percent = 20;
    request.overwrite = true;  // replaces the earlier set: its files are gone
    CreateOutcome newer = create_recovery_files(request);
    ASSERT_EQ(newer.error, RecoveryError::None);
    EXPECT_EQ(newer.removed.size(), 2u);
    EXPECT_FALSE(fs::exists(folder_.file("pkg.par2")));
    std::string path;
    EXPECT_EQ(load(&path), RecoveryError::None);
    auto newer_files = snapshot();

    // The earlier set put back: file 4 matches the newer set, file 5 the
    // earlier one once restored; which set is the package's cannot be told.
    for (const auto &item : ours) {
        if (fs::path(item.first).extension() == ".par2") {
            ASSERT_TRUE(test::write_bytes(folder_.file(item.first), item.second));
        }
    }
    ASSERT_TRUE(test::write_bytes(folder_.file(names_[4]), originals_[names_[4]]));
    EXPECT_EQ(load(&path), RecoveryError::SetsDisagree);
    EXPECT_TRUE(path == folder_.file(names_[3]) || path == folder_.file(names_[4])) << path;

    // With every file as the newer set says, it is taken over the earlier set.
    ASSERT_TRUE(test::write_bytes(folder_.file(names_[4]), newer_files[names_[4]]));
    SetCheck check;
    RepairOutcome outcome;
    EXPECT_EQ(repair(&check, &outcome), RecoveryError::None);
    EXPECT_TRUE(check.all_good());

    // Files of another size, all of them: no set matches.
    for (const std::string &name : names_) ASSERT_TRUE(test::write_bytes(folder_.file(name), test::pattern(3000, 7)));
    EXPECT_EQ(load(&path), RecoveryError::NoSetMatches);
}

// A set over one file whose first 16 KiB are damaged matches no file by its
// head, but its later slices are at their places: the set is the file's.
TEST_F(RecoverySetTest, RepairsAOneFileSetDamagedInItsHead) {
    names_.resize(1);
    ASSERT_EQ(create(30).error, RecoveryError::None);
    Bytes b = test::load_bytes(folder_.file(names_[0]));
    b[100] ^= 1;
    test::write_bytes(folder_.file(names_[0]), b);
    SetCheck check;
    RepairOutcome outcome;
    ASSERT_EQ(repair(&check, &outcome), RecoveryError::None);
    EXPECT_EQ(test::load_bytes(folder_.file(names_[0])), originals_[names_[0]]);
}

// A new set replaces only files made wholly of the packets of a set over the
// same first file; without overwrite, such a set stops it.
TEST_F(RecoverySetTest, ReplacesOnlyTheFilesOfTheEarlierSet) {
    ASSERT_EQ(create(20).error, RecoveryError::None);
    Bytes junk = test::pattern(3000, 3);
    ASSERT_TRUE(test::write_bytes(folder_.file("notes.par2"), junk));
    Bytes damaged = test::load_bytes(folder_.file("pkg.par2"));
    damaged.push_back(1);  // a byte that is no packet
    ASSERT_TRUE(test::write_bytes(folder_.file("kept.par2"), damaged));
    ASSERT_TRUE(test::write_bytes(folder_.file("other.bin"), test::pattern(20000, 5)));
    CreateRequest other;
    other.folder = folder_.path();
    other.names = {"other.bin"};
    other.base_name = "other";
    ASSERT_EQ(create_recovery_files(other).error, RecoveryError::None);

    CreateOutcome refused = create(30, 2);
    EXPECT_EQ(refused.error, RecoveryError::Exists);
    EXPECT_EQ(refused.path, folder_.file("pkg.par2"));

    auto before = snapshot();
    CreateRequest again;
    again.folder = folder_.path();
    again.names = names_;
    again.base_name = "pkg";
    again.percent = 30;
    again.recovery_files = 2;
    again.overwrite = true;
    CreateOutcome out = create_recovery_files(again);
    ASSERT_EQ(out.error, RecoveryError::None);
    std::set<std::string> removed(out.removed.begin(), out.removed.end());
    for (const auto &item : before) {
        std::string path = folder_.file(item.first);
        bool written = std::find(out.written.begin(), out.written.end(), path) != out.written.end();
        bool is_earlier_set = item.first.rfind("pkg.vol", 0) == 0 && !written;
        EXPECT_EQ(removed.count(path) == 1, is_earlier_set) << item.first;
        EXPECT_EQ(fs::exists(path), !is_earlier_set) << item.first;
    }
    EXPECT_EQ(test::load_bytes(folder_.file("notes.par2")), junk);
    EXPECT_EQ(test::load_bytes(folder_.file("kept.par2")), damaged);
    std::vector<std::string> leftovers;
    for (const auto &entry : fs::directory_iterator(folder_.path()))
        if (entry.path().extension() == ".TMP") leftovers.push_back(entry.path().string());
    EXPECT_TRUE(leftovers.empty());
}

// The index of a set named after a file to protect would overwrite it.
TEST_F(RecoverySetTest, RefusesRecoveryNamesThatAreTheFilesNames) {
    ASSERT_TRUE(test::write_bytes(folder_.file("PKG.par2"), test::pattern(30000, 8)));
    names_.push_back("PKG.par2");
    auto before = snapshot();
    CreateOutcome out = create(10);
    EXPECT_EQ(out.error, RecoveryError::NameTaken);
    EXPECT_EQ(out.path, folder_.file("PKG.par2"));
    EXPECT_EQ(snapshot(), before);
}

// Gives the main packet of every recovery file in folder this slice size, and
// every packet the set ID and hash that fit it, as a hostile creator would.
void restate_slice_size(const std::string &folder, uint64_t slice_size) {
    std::map<std::string, Bytes> files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".par2") files[entry.path().string()] = test::load_bytes(entry.path().string());
    auto packets = [](const Bytes &b) {
        std::vector<size_t> at;
        for (size_t i = 0; i + kPar2HeaderSize <= b.size(); ++i)
            if (std::memcmp(b.data() + i, kPar2Magic, 8) == 0 && read_le64(b.data() + i + 8) <= b.size() - i) at.push_back(i);
        return at;
    };
    Md5Digest set_id{};
    for (auto &file : files)
        for (size_t i : packets(file.second)) {
            uint8_t *packet = file.second.data() + i;
            if (par2_type_of(packet + 48) != Par2PacketType::Main) continue;
            put_le64(packet + kPar2HeaderSize, slice_size);
            set_id = md5(packet + kPar2HeaderSize, size_t(read_le64(packet + 8)) - kPar2HeaderSize);
        }
    for (auto &file : files) {
        for (size_t i : packets(file.second)) {
            uint8_t *packet = file.second.data() + i;
            std::memcpy(packet + 32, set_id.data(), 16);
            Md5Digest hash = md5(packet + 32, size_t(read_le64(packet + 8)) - 32);
            std::memcpy(packet + 16, hash.data(), 16);
        }
        ASSERT_TRUE(test::write_bytes(file.first, file.second));
    }
}

// Found by fuzzing: a set whose main packet states a slice of 2^62 bytes,
// every hash made to fit, made the check take that much memory (and a 32-bit
// build cut the size to size_t, then read whole slices into the cut buffer).
TEST_F(RecoverySetTest, SetsOfSlicesTooLargeToHoldAreNotTaken) {
    for (uint64_t slice_size : {uint64_t(1) << 62, (uint64_t(1) << 32) + 4, uint64_t(512) << 20}) {
        SCOPED_TRACE(slice_size);
        for (const auto &entry : fs::directory_iterator(folder_.path()))
            if (entry.path().extension() == ".par2") fs::remove(entry.path());
        ASSERT_EQ(create(10).error, RecoveryError::None);
        restate_slice_size(folder_.path(), slice_size);
        RecoverySet set;
        std::string path;
        EXPECT_EQ(load_recovery_set(folder_.path(), names_[0], nullptr, &set, &path), RecoveryError::NoRecoverySet);
    }
    // The same rewrite with the slice size the set has is taken: the test's
    // hashes are right.
    for (const auto &entry : fs::directory_iterator(folder_.path()))
        if (entry.path().extension() == ".par2") fs::remove(entry.path());
    CreateOutcome made = create(10);
    ASSERT_EQ(made.error, RecoveryError::None);
    restate_slice_size(folder_.path(), made.slice_size);
    SetCheck check;
    RepairOutcome outcome;
    EXPECT_EQ(repair(&check, &outcome), RecoveryError::None);
    EXPECT_TRUE(check.all_good());
}

// Many small files: every recovery file repeats their descriptions, so few
// recovery files are made; 10 % stays far below the package's own size.
TEST(RecoveryFileCount, ManySmallFilesGetFewRecoveryFiles) {
    test::TempFolder folder;
    CreateRequest request;
    request.folder = folder.path();
    request.base_name = "many";
    request.percent = 10;
    uint64_t package = 0;
    for (int i = 0; i < 600; ++i) {
        std::string name = "many - " + std::to_string(1000 + i) + ".mrv";
        Bytes b = test::pattern(2000, unsigned(i));
        ASSERT_TRUE(test::write_bytes(folder.file(name), b));
        request.names.push_back(name);
        package += b.size();
    }
    CreateOutcome out = create_recovery_files(request);
    ASSERT_EQ(out.error, RecoveryError::None);
    uint64_t written = 0;
    for (const std::string &path : out.written) written += fs::file_size(path);
    EXPECT_LE(out.written.size(), 3u);
    EXPECT_LT(written, package / 2);

    // Loading reads the recovery files once (plus the files it compares),
    // not its window again after every packet; the check after it opens no
    // small file a second time.
    FileOps counting = counting_file_ops();
    RecoverySet set;
    std::string path;
    ASSERT_EQ(load_recovery_set(folder.path(), request.names[0], &counting, &set, &path), RecoveryError::None);
    SetCheck check;
    ASSERT_EQ(check_files(set, folder.path(), &counting, RecoveryWatch(), &check, &path), RecoveryError::None);
    EXPECT_TRUE(check.all_good());
    EXPECT_LE(g_bytes_read, written + package);
    EXPECT_EQ(g_volumes_opened, request.names.size());
}

// A recovery file larger than the loader's window: each byte is read once,
// not the window again after every packet.
TEST(RecoveryFileCount, ALargeRecoveryFileIsReadOnce) {
    test::TempFolder folder;
    CreateRequest request;
    request.folder = folder.path();
    request.base_name = "large";
    request.percent = 60;
    request.recovery_files = 1;
    for (int i = 0; i < 300; ++i) {
        request.names.push_back("large - " + std::to_string(1000 + i) + ".mrv");
        ASSERT_TRUE(test::write_bytes(folder.file(request.names.back()), test::pattern(8000, unsigned(i))));
    }
    CreateOutcome out = create_recovery_files(request);
    ASSERT_EQ(out.error, RecoveryError::None);
    uint64_t written = 0;
    for (const std::string &path : out.written) written += fs::file_size(path);
    ASSERT_GT(fs::file_size(out.written.back()), uint64_t(1) << 20);  // more than one window
    FileOps counting = counting_file_ops();
    RecoverySet set;
    std::string path;
    ASSERT_EQ(load_recovery_set(folder.path(), request.names[0], &counting, &set, &path), RecoveryError::None);
    // A packet that runs past the window is read again with the next one: a little more.
    EXPECT_LE(g_bytes_read, written + written / 100 + 300 * 8000);
}

// More files than are hashed side by side at once and more slices than are
// summed in one group: a lost, a cut and a damaged file among them (the
// damaged one in a later batch of hashes) are found and rebuilt.
TEST(RecoveryManyFiles, RepairsAmongMoreFilesThanAreHashedTogether) {
    test::TempFolder folder;
    CreateRequest request;
    request.folder = folder.path();
    request.base_name = "wide";
    request.percent = 10;
    std::map<std::string, Bytes> originals;
    for (int i = 0; i < 20; ++i) {
        std::string name = "wide - " + std::to_string(10 + i) + ".mrv";
        originals[name] = test::pattern(300000, unsigned(i));  // above what the load reads whole
        ASSERT_TRUE(test::write_bytes(folder.file(name), originals[name]));
        request.names.push_back(name);
    }
    CreateOutcome made = create_recovery_files(request);
    ASSERT_EQ(made.error, RecoveryError::None);
    ASSERT_EQ(made.slice_size, 6000u);
    fs::remove(folder.file("wide - 12.mrv"));
    fs::resize_file(folder.file("wide - 25.mrv"), 250000);
    Bytes b = originals["wide - 29.mrv"];
    b[123456] ^= 1;
    ASSERT_TRUE(test::write_bytes(folder.file("wide - 29.mrv"), b));

    RecoverySet set;
    std::string path;
    ASSERT_EQ(load_recovery_set(folder.path(), request.names[0], nullptr, &set, &path), RecoveryError::None);
    SetCheck check;
    ASSERT_EQ(check_files(set, folder.path(), nullptr, RecoveryWatch(), &check, &path), RecoveryError::None);
    EXPECT_EQ(check.missing_slices, 50u + 9 + 1);
    RepairOutcome out = repair_files(set, check, folder.path(), nullptr, RecoveryWatch());
    ASSERT_EQ(out.error, RecoveryError::None);
    std::sort(out.rebuilt.begin(), out.rebuilt.end());
    EXPECT_EQ(out.rebuilt, (std::vector<std::string>{"wide - 12.mrv", "wide - 25.mrv", "wide - 29.mrv"}));
    for (const auto &item : originals) EXPECT_EQ(test::load_bytes(folder.file(item.first)), item.second) << item.first;
}

TEST(SliceSize, FewSlicesPerFileWhenThereAreFewFilesOneWhenMany) {
    std::vector<uint64_t> floppies(20, 1457664), cds(5, 737280000), many(700, 1457664);
    EXPECT_EQ(choose_slice_size(floppies), 29156u);  // 50 slices a volume, rounded up to 4 bytes
    EXPECT_EQ(choose_slice_size(cds), 737280000u / 64);
    EXPECT_EQ(choose_slice_size(many), 1457664u);
    EXPECT_EQ(choose_slice_size({100}), 100u);
    std::vector<uint64_t> huge(2, 4294967295u);
    EXPECT_EQ(choose_slice_size(huge), 64u * 1024 * 1024);
    EXPECT_EQ(recovery_slices_for_percent(737, 10), 74u);
}

}  // namespace
}  // namespace morvanta
