#include "recovery/recovery_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>

#include "support/temp_folder.h"

namespace morvanta {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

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
    RecoveryError repair(SetCheck *check, RepairOutcome *outcome) {
        RecoverySet set;
        std::string path;
        RecoveryError error = load_recovery_set(folder_.path(), names_[0], nullptr, &set, &path);
        if (error != RecoveryError::None) return error;
        error = check_files(set, folder_.path(), nullptr, RecoveryWatch(), check, &path);
        if (error != RecoveryError::None) return error;
        *outcome = repair_files(set, *check, folder_.path(), nullptr, RecoveryWatch());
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
