// Recovery files through the native tool, and against Debian's par2 as a
// peer: split --recovery, recover-create, repair and verify, run as a user
// runs them.
#ifdef MORVANTA_CLI_PROGRAM

#include <gtest/gtest.h>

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
    EXPECT_TRUE(fs::exists(folder_.file("data.par2")));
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
        {"--first-rule", "data", "--first-ext", "par2"},
        {"--next-rule", "data.vol00+*d2", "--next-ext", "par2", "--first-number", "0"},
    };
    for (const std::vector<std::string> &rule : rules) {
        SCOPED_TRACE(rule[1]);
        std::vector<std::string> args = {"split", "data.bin", "-s", "300K", "--first-dress", "bare",
                                         "--next-dress", "bare", "--recovery", "1", "--force"};
        args.insert(args.end(), rule.begin(), rule.end());
        ToolResult r = tool(args);
        EXPECT_EQ(r.exit_code, 2) << r.err;
        EXPECT_NE(r.err.find("the naming rules give a volume the name of the recovery file 'data."), std::string::npos)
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
    ToolResult verified = run_in_folder("par2 verify data.par2");
    EXPECT_EQ(verified.exit_code, 0) << verified.out;
    fs::remove(folder_.file(volume(2)));
    flip_byte(volume(5), 299999);
    ToolResult repaired = run_in_folder("par2 repair data.par2");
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

}  // namespace
}  // namespace morvanta

#endif  // MORVANTA_CLI_PROGRAM
