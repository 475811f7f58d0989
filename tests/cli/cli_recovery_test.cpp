// Recovery files through the native tool, and against Debian's par2 as a
// peer: split --recovery, recover-create, repair and verify, run as a user
// runs them.
#ifdef MORVANTA_CLI_PROGRAM

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace morvanta {
namespace {

namespace fs = std::filesystem;
using test::Bytes;

std::string quoted(const std::string &word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct ToolResult {
    int exit_code = -1;
    std::string out, err;
};

// A package of seven bare volumes (the last one short) in a folder of its own.
class CliRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        source_ = test::pattern(2000000, 9);
        ASSERT_TRUE(test::write_bytes(folder_.file("data.bin"), source_));
    }

    ToolResult run_in_folder(const std::string &command) const {
        std::string line = "cd " + quoted(folder_.path()) + " && " + command + " >.out 2>.err </dev/null";
        ToolResult r;
        int status = std::system(line.c_str());
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Bytes out = test::load_bytes(folder_.file(".out")), err = test::load_bytes(folder_.file(".err"));
        r.out.assign(out.begin(), out.end());
        r.err.assign(err.begin(), err.end());
        fs::remove(folder_.file(".out"));
        fs::remove(folder_.file(".err"));
        return r;
    }
    ToolResult tool(const std::vector<std::string> &args) const {
        std::string line = quoted(MORVANTA_CLI_PROGRAM);
        for (const std::string &a : args) line += " " + quoted(a);
        return run_in_folder(line);
    }
    static bool have_par2() { return std::system("par2 --version >/dev/null 2>&1") == 0; }

    void split(const std::vector<std::string> &more = {}) {
        std::vector<std::string> args = {"split", "data.bin", "-s", "300K", "--first-dress", "bare", "--next-dress", "bare"};
        args.insert(args.end(), more.begin(), more.end());
        ToolResult r = tool(args);
        ASSERT_EQ(r.exit_code, 0) << r.err;
    }
    std::string volume(int n) const { return "data - 0" + std::to_string(n) + ".mrv"; }
    // Our recovery files are named after the package's first volume.
    static constexpr const char *kIndex = "data - 01.mrv.par2";
    static std::string par2(const std::string &command) { return "par2 " + command + " " + quoted(kIndex); }
    void flip_byte(const std::string &name, size_t at) {
        Bytes b = test::load_bytes(folder_.file(name));
        b[at] ^= 0x55;
        test::write_bytes(folder_.file(name), b);
    }
    void expect_welds_back() {
        fs::remove(folder_.file("data.bin"));
        ToolResult r = tool({"weld", volume(1)});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(test::load_bytes(folder_.file("data.bin")), source_);
    }
    std::map<std::string, Bytes> snapshot() const {
        std::map<std::string, Bytes> files;
        for (const auto &e : fs::directory_iterator(folder_.path()))
            files[e.path().filename().string()] = test::load_bytes(e.path().string());
        return files;
    }

    test::TempFolder folder_;
    Bytes source_;
};

TEST_F(CliRecoveryTest, SplitWithRecoveryThenRepairRebuildsLostAndDamagedVolumes) {
    split({"--recovery", "40", "--recovery-files", "2"});
    EXPECT_TRUE(fs::exists(folder_.file(kIndex)));
    ToolResult verified = tool({"verify", volume(1)});
    EXPECT_EQ(verified.exit_code, 0) << verified.err;
    EXPECT_NE(verified.out.find("Recovery files:"), std::string::npos) << verified.out;

    fs::remove(folder_.file(volume(1)));  // the first volume too: the recovery files name every volume
    flip_byte(volume(4), 1000);
    fs::resize_file(folder_.file(volume(6)), 100000);
    ToolResult repaired = tool({"repair", volume(1)});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
    for (int n : {1, 4, 6}) EXPECT_NE(repaired.out.find("Rebuilt '" + volume(n) + "'"), std::string::npos) << repaired.out;
    EXPECT_TRUE(fs::exists(folder_.file(volume(4) + ".damaged")));
    expect_welds_back();
}

// A volume named like one of the recovery files the same split writes would
// be overwritten by it (--force) or stop it half-way: refused up front.
TEST_F(CliRecoveryTest, VolumeNamedLikeARecoveryFileIsRefusedFirst) {
    const std::map<std::string, Bytes> before = snapshot();
    const std::vector<std::vector<std::string>> rules = {
        {"--next-rule", "data - 01.mrv", "--next-ext", "par2"},
        {"--next-rule", "data - 00.mrv.vol00+*d2", "--next-ext", "par2", "--first-number", "0"},
    };
    for (const std::vector<std::string> &rule : rules) {
        SCOPED_TRACE(rule[1]);
        std::vector<std::string> args = {"split", "data.bin", "-s", "300K", "--first-dress", "bare",
                                         "--next-dress", "bare", "--recovery", "1", "--force"};
        args.insert(args.end(), rule.begin(), rule.end());
        ToolResult r = tool(args);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find("the naming rules give a volume the name of the recovery file 'data - 0"), std::string::npos)
            << r.err;
        EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(CliRecoveryTest, TooLittleRecoveryDataIsToldAndChangesNothing) {
    split();
    ToolResult made = tool({"recover-create", volume(1), "--recovery", "10"});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    ToolResult again = tool({"recover-create", volume(1), "--recovery", "10"});
    EXPECT_EQ(again.exit_code, 3);
    EXPECT_NE(again.err.find("already exists; --force overwrites it"), std::string::npos) << again.err;

    fs::remove(folder_.file(volume(2)));
    fs::remove(folder_.file(volume(3)));
    auto before = snapshot();
    ToolResult verified = tool({"verify", volume(1)});
    EXPECT_EQ(verified.exit_code, 4);
    EXPECT_NE(verified.out.find("not enough"), std::string::npos) << verified.out;
    ToolResult repaired = tool({"repair", volume(1)});
    EXPECT_EQ(repaired.exit_code, 4);
    EXPECT_NE(repaired.err.find("cannot repair: 128 blocks are missing or damaged"), std::string::npos) << repaired.err;
    EXPECT_NE(repaired.err.find("Nothing was changed."), std::string::npos) << repaired.err;
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CliRecoveryTest, RepairWithoutRecoveryFilesSaysSo) {
    split();
    ToolResult r = tool({"repair", volume(1)});
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_NE(r.err.find("no recovery files naming '" + volume(1) + "'"), std::string::npos) << r.err;
}

// Debian's par2 accepts our recovery files and repairs with them.
TEST_F(CliRecoveryTest, Par2VerifiesAndRepairsWithOurRecoveryFiles) {
    if (!have_par2()) GTEST_SKIP() << "par2 is not installed (scripts/setup installs it)";
    split({"--recovery", "30"});
    ToolResult verified = run_in_folder(par2("verify"));
    EXPECT_EQ(verified.exit_code, 0) << verified.out;
    fs::remove(folder_.file(volume(2)));
    flip_byte(volume(5), 299999);
    ToolResult repaired = run_in_folder(par2("repair"));
    EXPECT_EQ(repaired.exit_code, 0) << repaired.out;
    expect_welds_back();
}

// Our repair uses a recovery set par2 made over the volumes.
TEST_F(CliRecoveryTest, RepairUsesARecoverySetPar2Made) {
    if (!have_par2()) GTEST_SKIP() << "par2 is not installed (scripts/setup installs it)";
    split();
    ToolResult created = run_in_folder("par2 create -q -s20480 -r30 -n2 theirs.par2 data\\ -\\ 0*.mrv");
    ASSERT_EQ(created.exit_code, 0) << created.out << created.err;
    fs::remove(folder_.file(volume(7)));
    flip_byte(volume(3), 12345);
    ToolResult repaired = tool({"repair", volume(1)});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
    EXPECT_NE(repaired.out.find("Rebuilt '" + volume(7) + "'"), std::string::npos) << repaired.out;
    expect_welds_back();
}

std::vector<std::string> with_extension(const std::map<std::string, Bytes> &files, const std::string &extension) {
    std::vector<std::string> names;
    for (const auto &f : files)
        if (fs::path(f.first).extension() == extension) names.push_back(f.first);
    return names;
}

// A re-split into the same folder with --force --recovery: the earlier set's
// files are removed (a file that only looks like one stays), and our repair
// and par2 both work with the new set.
TEST_F(CliRecoveryTest, ReSplitReplacesTheEarlierRecoverySet) {
    split({"--recovery", "40"});
    std::vector<std::string> earlier = with_extension(snapshot(), ".par2");
    ASSERT_TRUE(test::write_bytes(folder_.file("notes.par2"), test::pattern(500, 4)));
    ToolResult resplit = tool({"split", "data.bin", "-s", "250K", "--first-dress", "bare", "--next-dress", "bare",
                               "--force", "--recovery", "40"});
    ASSERT_EQ(resplit.exit_code, 0) << resplit.err;
    std::vector<std::string> now = with_extension(snapshot(), ".par2");
    for (const std::string &name : earlier) {
        if (name != kIndex) {
            EXPECT_EQ(std::count(now.begin(), now.end(), name), 0) << name;
        }
    }
    EXPECT_EQ(std::count(now.begin(), now.end(), "notes.par2"), 1);

    fs::remove(folder_.file(volume(2)));
    ToolResult repaired = tool({"repair", volume(1)});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
    EXPECT_NE(repaired.out.find("Rebuilt '" + volume(2) + "'"), std::string::npos) << repaired.out;
    if (have_par2()) {
        fs::remove(folder_.file(volume(8)));
        ToolResult theirs = run_in_folder(par2("repair"));
        EXPECT_EQ(theirs.exit_code, 0) << theirs.out;
    }
    expect_welds_back();
}

// A set of an earlier package beside a new one (a re-split removes it; here
// a copy is put back), which describes other volumes: repair and verify say
// so and change nothing; a set par2 makes over the new volumes is then the
// one repair takes.
TEST_F(CliRecoveryTest, AStaleSetIsNeverUsed) {
    split({"--recovery", "40"});
    test::TempFolder kept;
    for (const auto &f : snapshot())
        if (fs::path(f.first).extension() == ".par2") fs::copy_file(folder_.file(f.first), kept.file(f.first));
    ToolResult resplit =
        tool({"split", "data.bin", "-s", "250K", "--first-dress", "bare", "--next-dress", "bare", "--force"});
    ASSERT_EQ(resplit.exit_code, 0) << resplit.err;
    for (const auto &entry : fs::directory_iterator(kept.path()))
        fs::copy_file(entry.path(), folder_.file(entry.path().filename().string()));
    Bytes third = test::load_bytes(folder_.file(volume(3)));
    fs::remove(folder_.file(volume(3)));
    auto before = snapshot();
    for (const char *command : {"repair", "verify", "weld"}) {
        ToolResult r = tool({command, volume(1)});
        EXPECT_EQ(r.exit_code, 4) << command;
        EXPECT_NE(r.err.find("match none of the volumes there"), std::string::npos) << command << ": " << r.err;
        EXPECT_EQ(snapshot(), before) << command;
    }
    if (!have_par2()) return;
    ASSERT_TRUE(test::write_bytes(folder_.file(volume(3)), third));
    ToolResult created = run_in_folder("par2 create -q -s20480 -r30 theirs.par2 data\\ -\\ 0*.mrv");
    ASSERT_EQ(created.exit_code, 0) << created.out << created.err;
    fs::remove(folder_.file(volume(3)));
    ToolResult repaired = tool({"repair", volume(1)});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
    expect_welds_back();
}

// recover-create --force that cannot write the new set (a file-size limit)
// leaves the earlier set as it was, ours (of the same names) or par2's, and
// both tools still repair with it.
TEST_F(CliRecoveryTest, AFailedRecoverCreateKeepsTheEarlierSet) {
    for (bool par2_made : {false, true}) {
        SCOPED_TRACE(par2_made ? "par2's set" : "our set");
        if (par2_made && !have_par2()) continue;
        for (const auto &f : snapshot()) fs::remove(folder_.file(f.first));
        ASSERT_TRUE(test::write_bytes(folder_.file("data.bin"), source_));
        split();
        ToolResult made = par2_made ? run_in_folder("par2 create -q -s20480 -r20 data.par2 data\\ -\\ 0*.mrv")
                                    : tool({"recover-create", volume(1), "--recovery", "20"});
        ASSERT_EQ(made.exit_code, 0) << made.out << made.err;
        auto before = snapshot();
        ToolResult failed = run_in_folder("ulimit -f 100 && exec " + quoted(MORVANTA_CLI_PROGRAM) + " recover-create " +
                                          quoted(volume(1)) + " --recovery 20 --force");
        EXPECT_EQ(failed.exit_code, 1);
        EXPECT_NE(failed.err.find("cannot write"), std::string::npos) << failed.err;
        EXPECT_EQ(snapshot(), before);
        fs::remove(folder_.file(volume(5)));
        if (have_par2()) {
            ToolResult verified = run_in_folder(par2_made ? "par2 verify data.par2" : par2("verify"));
            EXPECT_NE(verified.out.find("Repair is possible"), std::string::npos) << verified.out << verified.err;
        }
        ToolResult repaired = tool({"repair", volume(1)});
        ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
        expect_welds_back();
    }
}

// Recovery data over a damaged volume would protect the damage: refused, with
// the volume named; the set made before the damage still repairs it, with
// either tool.
TEST_F(CliRecoveryTest, RecoverCreateRefusesADamagedPackage) {
    split({"--recovery", "20"});
    flip_byte(volume(3), 150000);
    auto before = snapshot();
    ToolResult refused = tool({"recover-create", volume(1), "--recovery", "30", "--force"});
    EXPECT_EQ(refused.exit_code, 4);
    EXPECT_NE(refused.err.find("volume 3 '" + volume(3) + "' fails its checksum"), std::string::npos) << refused.err;
    EXPECT_EQ(snapshot(), before);
    if (have_par2()) {
        ToolResult theirs = run_in_folder(par2("repair"));
        EXPECT_EQ(theirs.exit_code, 0) << theirs.out;
        flip_byte(volume(3), 150000);
    }
    ToolResult repaired = tool({"repair", volume(1)});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
    expect_welds_back();
}

// A volume of another package passes its checksum and the chain; the
// recovery set's MD5s do not: verify and weld name it, weld writes nothing.
TEST_F(CliRecoveryTest, AVolumeOfAnotherPackageIsNamedAndNotWelded) {
    split({"--recovery", "10"});
    fs::create_directory(folder_.file("other"));
    ASSERT_TRUE(test::write_bytes(folder_.file("other/data.bin"), test::pattern(2000000, 10)));
    ToolResult other = tool({"split", "other/data.bin", "-o", "other", "-s", "300K", "--first-dress", "bare",
                             "--next-dress", "bare"});
    ASSERT_EQ(other.exit_code, 0) << other.err;
    fs::copy_file(folder_.file("other/" + volume(4)), folder_.file(volume(4)), fs::copy_options::overwrite_existing);
    fs::remove(folder_.file("data.bin"));
    for (const char *command : {"verify", "weld"}) {
        ToolResult r = tool({command, volume(1)});
        EXPECT_EQ(r.exit_code, 4) << command;
        EXPECT_NE(r.err.find(volume(4) + "' differs from its description in the recovery files: of another package, or changed"),
                  std::string::npos)
            << command << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(folder_.file("data.bin")));
}

// A byte before a chunk turned to 0 (here the last letter of the stored name)
// moves the chunk's start: the chunk gains a leading zero byte, which the
// CRC-16 cannot see. The recovery set's MD5 can: verify and weld name the
// volume, and weld writes nothing.
TEST_F(CliRecoveryTest, AZeroBeforeTheChunkIsCaughtByTheRecoverySet) {
    split({"--recovery", "10"});
    Bytes first = test::load_bytes(folder_.file(volume(1)));
    const std::string stored = std::string("data.bin") + '\0';
    auto at = std::search(first.begin(), first.begin() + 200, stored.begin(), stored.end());
    ASSERT_NE(at, first.begin() + 200);
    at[7] = 0;  // "data.bi", and the chunk starts one byte early
    test::write_bytes(folder_.file(volume(1)), first);
    fs::remove(folder_.file("data.bin"));
    for (const char *command : {"verify", "weld"}) {
        ToolResult r = tool({command, volume(1)});
        EXPECT_EQ(r.exit_code, 4) << command << ": " << r.err;
        EXPECT_NE(r.err.find(volume(1) + "' differs from its description in the recovery files"), std::string::npos)
            << command << ": " << r.err;
    }
    EXPECT_FALSE(fs::exists(folder_.file("data.bin")));
    EXPECT_FALSE(fs::exists(folder_.file("data.bi")));
}

// The set of an earlier version of the package, simply there (here copied
// back after the changed source was split again): volume 2 passes its own
// checks but differs from the set. verify and weld name both possibilities
// and write nothing; --ignore-recovery goes by the package's own checks; repair
// never rolls the package back without --force, not even to rebuild a volume
// that is lost too.
TEST_F(CliRecoveryTest, AnEarlierSetNeverRollsThePackageBack) {
    split({"--recovery", "50"});
    std::map<std::string, Bytes> earlier_set;
    for (const auto &f : snapshot())
        if (fs::path(f.first).extension() == ".par2") earlier_set[f.first] = f.second;
    const Bytes earlier = source_;
    for (size_t i = 0; i < 64; ++i) source_[400000 + i] ^= 0xA5;  // about 90 KiB into volume 2's chunk
    ASSERT_TRUE(test::write_bytes(folder_.file("data.bin"), source_));
    split({"--force"});
    for (const auto &f : earlier_set) ASSERT_TRUE(test::write_bytes(folder_.file(f.first), f.second));
    const std::string both = volume(2) +
                             "' differs from its description in the recovery files: of another package, or changed, "
                             "or the recovery files are of an earlier version of the package";
    for (const std::vector<std::string> &command :
         {std::vector<std::string>{"verify", volume(1)}, {"weld", volume(1), "-o", "out.bin"}}) {
        SCOPED_TRACE(command[0]);
        ToolResult r = tool(command);
        EXPECT_EQ(r.exit_code, 4);
        EXPECT_NE(r.err.find(both), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--ignore-recovery goes by"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(folder_.file("out.bin")));

    const Bytes second = test::load_bytes(folder_.file(volume(2))), fifth = test::load_bytes(folder_.file(volume(5)));
    for (bool fifth_lost : {false, true}) {
        SCOPED_TRACE(fifth_lost ? "volume 5 lost too" : "every volume there");
        if (fifth_lost) fs::remove(folder_.file(volume(5)));
        const auto before = snapshot();
        ToolResult r = tool({"repair", volume(1)});
        EXPECT_EQ(r.exit_code, 4) << r.out;
        EXPECT_NE(r.err.find(volume(2) + "' passes its own checks (size, chain, checksum) but differs from the "
                             "recovery files: they are of an earlier version of the package, or the volume is of "
                             "another package"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find("nothing was changed: 'morvanta-cli repair --force'"), std::string::npos) << r.err;
        EXPECT_EQ(snapshot(), before);
    }
    ASSERT_TRUE(test::write_bytes(folder_.file(volume(5)), fifth));

    EXPECT_EQ(tool({"verify", volume(1), "--ignore-recovery"}).exit_code, 0);
    ToolResult welded = tool({"weld", volume(1), "-o", "out.bin", "--ignore-recovery"});
    ASSERT_EQ(welded.exit_code, 0) << welded.err;
    EXPECT_EQ(test::load_bytes(folder_.file("out.bin")), source_);

    // Told to, repair takes the set's word: volume 2 as the set has it, the
    // newer one kept aside.
    ToolResult forced = tool({"repair", volume(1), "--force"});
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_EQ(test::load_bytes(folder_.file(volume(2) + ".damaged")), second);
    source_ = earlier;
    expect_welds_back();
}

// A volume of another package under a volume's name passes its own checks:
// repair says so and changes nothing; with --force it rebuilds it.
TEST_F(CliRecoveryTest, RepairRebuildsAVolumeOfAnotherPackageOnlyWhenTold) {
    split({"--recovery", "20"});
    fs::create_directory(folder_.file("other"));
    ASSERT_TRUE(test::write_bytes(folder_.file("other/data.bin"), test::pattern(2000000, 10)));
    ASSERT_EQ(tool({"split", "other/data.bin", "-o", "other", "-s", "300K", "--first-dress", "bare", "--next-dress",
                    "bare"})
                  .exit_code,
              0);
    fs::copy_file(folder_.file("other/" + volume(4)), folder_.file(volume(4)), fs::copy_options::overwrite_existing);
    fs::remove_all(folder_.file("other"));
    const auto before = snapshot();
    ToolResult refused = tool({"repair", volume(1)});
    EXPECT_EQ(refused.exit_code, 4);
    EXPECT_NE(refused.err.find(volume(4) + "' passes its own checks"), std::string::npos) << refused.err;
    EXPECT_EQ(snapshot(), before);
    ToolResult forced = tool({"repair", volume(1), "--force"});
    ASSERT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_NE(forced.out.find("Rebuilt '" + volume(4) + "'"), std::string::npos) << forced.out;
    expect_welds_back();
}

// The checksum of an encrypted package's volume needs the password: repair
// takes it (--password-file, or asked on a terminal) before it rebuilds a
// volume that is there; without one it changes nothing.
TEST_F(CliRecoveryTest, RepairOfAnEncryptedPackageTakesItsPassword) {
    ASSERT_TRUE(test::write_bytes(folder_.file("pw"), Bytes{'s', 'e', 'c', 'r', 'e', 't', '\n'}));
    split({"--encrypt", "--password-file", "pw", "--recovery", "30"});
    flip_byte(volume(3), 150000);
    const auto before = snapshot();
    ToolResult asked = tool({"repair", volume(1)});
    EXPECT_EQ(asked.exit_code, 2);
    EXPECT_NE(asked.err.find("the package is encrypted: give --password-file"), std::string::npos) << asked.err;
    EXPECT_EQ(snapshot(), before);
    ToolResult repaired = tool({"repair", volume(1), "--password-file", "pw"});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.err;
    EXPECT_NE(repaired.out.find("Rebuilt '" + volume(3) + "'"), std::string::npos) << repaired.out;
    fs::remove(folder_.file("data.bin"));
    ASSERT_EQ(tool({"weld", volume(1), "--password-file", "pw"}).exit_code, 0);
    EXPECT_EQ(test::load_bytes(folder_.file("data.bin")), source_);
}

// A set whose description of a volume is damaged in every recovery file: the
// package stands on its own checks and on what of the set is usable; the set
// is said to be damaged, and a good package is good to verify, weld and repair.
TEST_F(CliRecoveryTest, ADamagedSetDoesNotFailAGoodPackage) {
    split({"--recovery", "20"});
    const std::string name = volume(3);
    for (const auto &f : snapshot()) {
        if (fs::path(f.first).extension() != ".par2") continue;
        Bytes b = f.second;
        for (auto at = b.begin(); (at = std::search(at, b.end(), name.begin(), name.end())) != b.end(); ++at)
            *at = 'D';  // the description packet's name: its hash fails
        ASSERT_TRUE(test::write_bytes(folder_.file(f.first), b));
    }
    ToolResult verified = tool({"verify", volume(1)});
    EXPECT_EQ(verified.exit_code, 0) << verified.err;
    EXPECT_NE(verified.out.find("Recovery files: damaged ("), std::string::npos) << verified.out;
    EXPECT_NE(verified.out.find("the description of 1 volume is lost"), std::string::npos) << verified.out;
    ToolResult repaired = tool({"repair", volume(1)});
    EXPECT_EQ(repaired.exit_code, 0) << repaired.err;
    EXPECT_NE(repaired.out.find("The recovery files are damaged"), std::string::npos) << repaired.out;
    expect_welds_back();
}

// A next-volume rule that names the second volume data.mrv.par2, the index
// of a package whose first volume is data.mrv: the index would overwrite it,
// so nothing is written.
TEST_F(CliRecoveryTest, RecoveryFilesNeverTakeAVolumesName) {
    split({"--first-rule", "*n", "-s", "1500K", "--next-rule", "data.mrv", "--next-ext", "par2"});
    auto before = snapshot();
    ToolResult r = tool({"recover-create", "data.mrv", "--recovery", "10", "--force"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("would take the name of the volume './data.mrv.par2'"), std::string::npos) << r.err;
    EXPECT_EQ(snapshot(), before);
}

// Recovery files are named after the package's first volume: two packages
// of report.pdf and report.txt in one folder keep sets of their own, and
// each is repaired with its own. A set named otherwise (an earlier version's
// data.par2) is found by its contents.
TEST_F(CliRecoveryTest, TwoPackagesInOneFolderKeepTheirOwnRecoveryFiles) {
    ASSERT_TRUE(test::write_bytes(folder_.file("report.pdf"), source_));
    ASSERT_TRUE(test::write_bytes(folder_.file("report.txt"), test::pattern(900000, 10)));
    const std::vector<std::string> bare = {"-s", "300K", "--first-dress", "bare", "--next-dress", "bare",
                                           "--recovery", "50"};
    for (const std::vector<std::string> &more :
         {std::vector<std::string>{"report.pdf"}, {"report.txt", "--first-ext", "bin", "--next-ext", "bin"}}) {
        std::vector<std::string> args = {"split"};
        args.insert(args.end(), more.begin(), more.end());
        args.insert(args.end(), bare.begin(), bare.end());
        ToolResult r = tool(args);
        ASSERT_EQ(r.exit_code, 0) << more[0] << ": " << r.err;
    }
    EXPECT_TRUE(fs::exists(folder_.file("report - 01.mrv.par2")));
    EXPECT_TRUE(fs::exists(folder_.file("report - 01.bin.par2")));
    for (const auto &f : snapshot())  // the earlier naming of one set: report.par2, report.vol00+NN.par2
        if (f.first.rfind("report - 01.bin.", 0) == 0 && fs::path(f.first).extension() == ".par2")
            fs::rename(folder_.file(f.first), folder_.file("report" + f.first.substr(15)));
    ASSERT_TRUE(fs::exists(folder_.file("report.par2")));
    fs::remove(folder_.file("report - 02.mrv"));
    fs::remove(folder_.file("report - 02.bin"));
    for (const char *first : {"report - 01.mrv", "report - 01.bin"}) {
        ToolResult repaired = tool({"repair", first});
        EXPECT_EQ(repaired.exit_code, 0) << first << ": " << repaired.out << repaired.err;
    }
    EXPECT_TRUE(fs::exists(folder_.file("report - 02.mrv")));
    EXPECT_TRUE(fs::exists(folder_.file("report - 02.bin")));
}

// A split never leaves a recovery set beside a package it does not describe
// (a repair with it would roll the package back): without --recovery, --force
// removes the earlier set once the new package is whole, and without --force
// the split is refused before anything is written; with --recovery, --force
// replaces the set. The set is told by its contents.
TEST_F(CliRecoveryTest, ASplitNeverLeavesAStaleRecoverySet) {
    split({"--recovery", "50"});
    const auto par2_files = [this] {
        std::vector<std::string> names;
        for (const auto &f : snapshot())
            if (fs::path(f.first).extension() == ".par2") names.push_back(f.first);
        return names;
    };
    ASSERT_FALSE(par2_files().empty());
    // The same size, bytes changed after the first 16 KiB of volume 2.
    Bytes changed = source_;
    for (size_t i = 400000; i < 400100; ++i) changed[i] ^= 0x5A;
    ASSERT_TRUE(test::write_bytes(folder_.file("data.bin"), changed));
    const std::vector<std::string> resplit = {"split", "data.bin", "-s", "300K", "--first-dress", "bare",
                                              "--next-dress", "bare"};
    auto with = [&resplit](std::vector<std::string> more) {
        std::vector<std::string> args = resplit;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // Without --force: refused before anything is written, the old volumes
    // there (as existing files) or gone (for the set).
    auto before = snapshot();
    ToolResult refused = tool(resplit);
    EXPECT_EQ(refused.exit_code, 3) << refused.err;
    EXPECT_EQ(snapshot(), before);
    for (int n = 1; n <= 7; ++n) fs::remove(folder_.file(volume(n)));
    before = snapshot();
    for (const std::vector<std::string> &more : {std::vector<std::string>{}, {"--recovery", "50"}}) {
        ToolResult r = tool(with(more));
        EXPECT_EQ(r.exit_code, 3) << r.err;
        EXPECT_NE(r.err.find("holds recovery data of an earlier 'data - 01.mrv', which would describe the new volumes "
                             "wrongly; nothing was written: --force "),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(snapshot(), before);
    }
    // --force without --recovery: the set goes once the package is whole.
    ToolResult forced = tool(with({"--force"}));
    EXPECT_EQ(forced.exit_code, 0) << forced.err;
    EXPECT_TRUE(par2_files().empty());
    EXPECT_NE(forced.out.find("Removed '"), std::string::npos) << forced.out;
    ToolResult verified = tool({"verify", volume(1)});
    EXPECT_EQ(verified.exit_code, 0) << verified.err;
    ToolResult welded = tool({"weld", volume(1), "-o", "welded.bin"});
    EXPECT_EQ(welded.exit_code, 0) << welded.err;
    EXPECT_EQ(test::load_bytes(folder_.file("welded.bin")), changed);
    // --force with --recovery replaces the set with one of the new package.
    ASSERT_TRUE(test::write_bytes(folder_.file("data.bin"), source_));
    ASSERT_EQ(tool(with({"--force", "--recovery", "50"})).exit_code, 0);
    ASSERT_TRUE(test::write_bytes(folder_.file("data.bin"), changed));
    ToolResult replaced = tool(with({"--force", "--recovery", "50"}));
    EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
    fs::remove(folder_.file(volume(2)));
    ToolResult repaired = tool({"repair", volume(1)});
    ASSERT_EQ(repaired.exit_code, 0) << repaired.out << repaired.err;
    fs::remove(folder_.file("welded.bin"));
    ASSERT_EQ(tool({"weld", volume(1), "-o", "welded.bin"}).exit_code, 0);
    EXPECT_EQ(test::load_bytes(folder_.file("welded.bin")), changed);
}

// A recovery file never takes the name of the file being split; and when no
// recovery files can be written after the split, the message says that the
// package itself is complete.
TEST_F(CliRecoveryTest, RecoveryFilesSpareTheSourceAndAFailureKeepsThePackage) {
    ASSERT_TRUE(test::write_bytes(folder_.file("data - 01.mrv.par2"), source_));
    ToolResult own = tool({"split", "data - 01.mrv.par2", "--first-rule", "data - *d2", "--first-dress", "bare",
                           "--next-dress", "bare", "-s", "300K", "--recovery", "30", "-f"});
    EXPECT_EQ(own.exit_code, 2) << own.err;
    EXPECT_NE(own.err.find("the recovery file './data - 01.mrv.par2' would replace the file to split"),
              std::string::npos)
        << own.err;
    EXPECT_EQ(test::load_bytes(folder_.file("data - 01.mrv.par2")), source_);
    fs::remove(folder_.file("data - 01.mrv.par2"));

    // Volumes of 300K fit under the limit, one recovery file of 2 MB does not.
    ToolResult failed = run_in_folder("ulimit -f 1200 && exec " + quoted(MORVANTA_CLI_PROGRAM) +
                                      " split data.bin -s 300K --first-dress bare --next-dress bare --recovery 100 "
                                      "--recovery-files 1");
    EXPECT_EQ(failed.exit_code, 1) << failed.err;
    EXPECT_NE(failed.err.find("the package itself is complete: its 7 volumes, the first './" + volume(1) +
                              "', are in place; no recovery files were written"),
              std::string::npos)
        << failed.err;
    expect_welds_back();
}

}  // namespace
}  // namespace morvanta

#endif  // MORVANTA_CLI_PROGRAM
