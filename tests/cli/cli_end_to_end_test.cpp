// The native morvanta-cli program itself, run as a user runs it: split, weld,
// extract, info and verify through their exit codes, messages and the files on disk.
// The tool is copied into a folder of its own, beside small fake stubs and
// pictures, so that the tests need none of the Windows build's files.
#ifdef MORVANTA_CLI_PROGRAM

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <zlib.h>

#include "package/volume_format.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"
#include "tests/support/temp_folder.h"
#include "tests/support/zip_builder.h"

extern char **environ;

namespace morvanta {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes read_file(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path &path, const Bytes &bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

void write_text(const fs::path &path, const std::string &text) { write_file(path, Bytes(text.begin(), text.end())); }

Bytes pattern(size_t size, uint32_t seed) {
    Bytes bytes(size);
    for (auto &b : bytes) seed = seed * 1103515245u + 12345, b = uint8_t(seed >> 16);
    return bytes;
}

struct ToolRun {
    int exit_code = -1;
    std::string out, err;
};

// The tool and its data files in a folder of their own; a work folder beside.
class CliTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root_ = new fs::path(fs::temp_directory_path() / ("morvanta-cli-" + std::to_string(getpid())));
        fs::remove_all(*root_);
        fs::create_directories(*root_ / "tool");
        fs::copy_file(MORVANTA_CLI_PROGRAM, *root_ / "tool" / "morvanta-cli");
        // Stubs of any bytes but the magic, telling their kind by their first bytes.
        write_text(*root_ / "tool" / "Headpiece.stu", "MZ fake extractor stub");
        write_text(*root_ / "tool" / "Tailpiece.stu", "MZ fake tailpiece");
        write_text(*root_ / "tool" / "default_first_custom_stub.zip", "PK\x03\x04 first");
        write_text(*root_ / "tool" / "default_next_custom_stub.zip", "PK\x03\x04 next");
        write_file(*root_ / "tool" / "default_leftside_bitmap.bmp", pattern(5174, 1));
        write_file(*root_ / "tool" / "default_leftside_mask.bmp", pattern(5174, 2));
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root_);
        delete root_;
    }
    void SetUp() override {
        work_ = *root_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(work_);
        fs::create_directories(work_);
    }

    fs::path tool_folder() const { return *root_ / "tool"; }
    fs::path at(const std::string &name) const { return work_ / name; }

    // Runs the tool in the work folder with no terminal: standard input from
    // /dev/null, the outputs into files.
    ToolRun run(std::vector<std::string> args) const {
        std::string program = (tool_folder() / "morvanta-cli").string();
        args.insert(args.begin(), program);
        return spawn(args, {});
    }

    // The same under a file-size limit of `blocks` 512-byte blocks that the
    // shell sets (ulimit -f), the temporary folder being work/tmp: every file
    // the tool writes ends at that size, and its next write fails for real.
    ToolRun run_limited(int blocks, std::vector<std::string> args) const {
        return run_by_shell({}, "ulimit -f " + std::to_string(blocks) + " && exec \"$0\" \"$@\"", args, "tmp");
    }

    // The same on a full disk: a 64 KiB tmpfs mounted on work/disk in a mount
    // namespace of the run's own (unshare: as root, or in a user namespace),
    // gone when the run ends; the files left on it are first copied into
    // work/left. The temporary folder is work/disk. Exit code 99: no tmpfs.
    ToolRun run_on_full_disk(std::vector<std::string> args) const {
        return run_by_shell({"unshare", "-rm"},
                            "mount -t tmpfs -o size=64k tmpfs disk || exit 99; \"$0\" \"$@\"; code=$?; "
                            "cp -R disk/. left/ || exit 98; exit $code",
                            args, "disk");
    }

    // Runs `sh -c SCRIPT TOOL ARGS...` after the launcher's words; the script
    // runs the tool as "$0" "$@".
    ToolRun run_by_shell(std::vector<std::string> launcher, const std::string &script,
                         const std::vector<std::string> &args, const std::string &temporary_folder) const {
        launcher.insert(launcher.end(), {"sh", "-c", script, (tool_folder() / "morvanta-cli").string()});
        launcher.insert(launcher.end(), args.begin(), args.end());
        return spawn(launcher, {"TMPDIR=" + at(temporary_folder).string()});
    }

    ToolRun spawn(std::vector<std::string> args, std::vector<std::string> environment) const {
        return collect(launch(std::move(args), std::move(environment)));
    }

    // Starts the tool as run() does, without waiting for it; 0 when it cannot be started.
    pid_t start(std::vector<std::string> args) const {
        args.insert(args.begin(), (tool_folder() / "morvanta-cli").string());
        return launch(std::move(args), {});
    }

    pid_t launch(std::vector<std::string> args, std::vector<std::string> environment) const {
        std::string program = args[0];
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &e : environment) envp.push_back(&e[0]);
        for (char **e = environ; *e; ++e)
            if (environment.empty() || std::string(*e).rfind("TMPDIR=", 0) != 0) envp.push_back(*e);
        envp.push_back(nullptr);
        std::string out_path = (work_ / ".out").string(), err_path = (work_ / ".err").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, work_.string().c_str());
        pid_t pid = 0;
        int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? pid : 0;
    }

    // Waits for a started tool to end: its exit code (-1 when a signal ended it) and outputs.
    ToolRun collect(pid_t pid) const {
        ToolRun result;
        if (pid == 0) return result;
        std::string out_path = (work_ / ".out").string(), err_path = (work_ / ".err").string();
        int status = 0;
        waitpid(pid, &status, 0);
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        Bytes out = read_file(out_path), err = read_file(err_path);
        result.out.assign(out.begin(), out.end());
        result.err.assign(err.begin(), err.end());
        fs::remove(out_path);
        fs::remove(err_path);
        return result;
    }

    // The volume files in the work folder, by name.
    std::vector<std::string> volumes(const std::string &prefix) const {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(work_)) {
            std::string name = entry.path().filename().string();
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static fs::path *root_;
    fs::path work_;
};

fs::path *CliTest::root_ = nullptr;

#define EXPECT_RUN(run, code) EXPECT_EQ((run).exit_code, code) << "stdout: " << (run).out << "\nstderr: " << (run).err

struct Dressing {
    const char *first, *next;
    const char *first_suffix, *next_suffix;
};
const Dressing kDressings[] = {
    {"exe", "exe", ".exe", ".exe"},
    {"custom", "custom", ".zip", ".zip"},
    {"bare", "bare", ".mrv", ".mrv"},
    {"exe", "bare", ".exe", ".mrv"},
    {"bare", "custom", ".mrv", ".zip"},
};

// Every dress, plain and encrypted: the volumes, the welded file, verify and info.
TEST_F(CliTest, RoundTripsEveryDressPlainAndEncrypted) {
    const Bytes source = pattern(70000, 7);
    write_file(at("data.bin"), source);
    write_text(at("pw"), "s3cret\n");
    for (const Dressing &d : kDressings) {
        for (bool encrypted : {false, true}) {
            SCOPED_TRACE(std::string(d.first) + "/" + d.next + (encrypted ? " encrypted" : ""));
            fs::create_directory(at("out"));
            std::vector<std::string> args = {"split", "data.bin", "-o", "out", "-s", "20K", "--first-dress", d.first,
                                             "--next-dress", d.next, "--name", "Pkg"};
            if (encrypted) args.insert(args.end(), {"--password-file", "pw"});
            ToolRun split = run(args);
            EXPECT_RUN(split, 0);
            EXPECT_EQ(split.err, "");  // nothing but errors without a terminal
            std::string first = std::string("data - 01") + d.first_suffix;
            ASSERT_TRUE(fs::exists(at("out/" + first)));
            EXPECT_EQ(fs::file_size(at("out/" + first)), 20480u);
            size_t count = size_t(std::distance(fs::directory_iterator(at("out")), fs::directory_iterator()));
            EXPECT_GE(count, 4u);
            std::string last = "data - 0" + std::to_string(count) + d.next_suffix;
            EXPECT_TRUE(fs::exists(at("out/" + last)));

            std::vector<std::string> weld = {"weld", "out/" + first, "-o", "back.bin"};
            std::vector<std::string> verify = {"verify", "out/" + first};
            if (encrypted) {
                weld.insert(weld.end(), {"--password-file", "pw"});
                verify.insert(verify.end(), {"--password-file", "pw"});
            }
            EXPECT_RUN(run(weld), 0);
            EXPECT_EQ(read_file(at("back.bin")), source);
            ToolRun checked = run(verify);
            EXPECT_RUN(checked, 0);
            EXPECT_NE(checked.out.find(std::to_string(count) + " volumes checked, all good"), std::string::npos)
                << checked.out;

            ToolRun info = run({"info", "out/" + first});
            EXPECT_RUN(info, 0);
            const char *dress = d.first[0] == 'e' ? "Dress:          executable" : d.first[0] == 'c' ? "Dress:          custom: a pseudo ZIP"
                                                                                                     : "Dress:          bare";
            EXPECT_NE(info.out.find(dress), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("Volumes:        " + std::to_string(count) + "\n"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find("Source file:    data.bin\n"), std::string::npos) << info.out;
            EXPECT_NE(info.out.find(encrypted ? "Encrypted:      yes" : "Encrypted:      no"), std::string::npos);
            EXPECT_NE(info.out.find("      " + std::to_string(count) + "  " + last), std::string::npos) << info.out;
            fs::remove_all(at("out"));
            fs::remove(at("back.bin"));
        }
    }
}

// The tool writes exactly what the split engine writes for the same settings.
TEST_F(CliTest, VolumesAreTheSplitEnginesByteForByte) {
    write_file(at("data.zip"), pattern(50000, 3));
    write_text(at("pw"), "pass\r\n");  // a file written on Windows: the CR is no part of it
    fs::create_directory(at("cli"));
    fs::create_directory(at("engine"));
    ToolRun split = run({"split", "data.zip", "-o", "cli", "-s", "16K", "--first-number", "9", "--first-rule", "*a-*d3",
                     "--next-rule", "*a-*h2", "--name", "Pkg", "--zip", "--extract-path", "*t\\x", "--caption", "C",
                     "--description", "D", "--about", "A", "--message", "M", "--password-file", "pw",
                     "--next-dress", "custom"});
    EXPECT_RUN(split, 0);

    std::string tool = tool_folder().string() + "/";
    PackageSettings s;
    s.sourceFile = at("data.zip").string();
    s.outputFolder = at("engine").string();
    s.programFolder = tool;
    s.leftsideImagePath = tool + "default_leftside_bitmap.bmp";
    s.leftsideMaskPath = tool + "default_leftside_mask.bmp";
    s.firstCusStubFilename = tool + "default_first_custom_stub.zip";
    s.nextCusStubFilename = tool + "default_next_custom_stub.zip";
    s.headpieceFilename = tool + "Headpiece.stu";
    s.tailpieceFilename = s.nextCusStubFilename;
    s.maxVolumeSize = 16384;
    s.firstVolumeNumber = 9;
    s.firstVolumeFormat = "*a-*d3";
    s.nextVolumeFormat = "*a-*h2";
    s.packageName = "Pkg";
    s.extractZip = 1;
    s.defExtractPath = "*t\\x";
    s.windowCaptionText = "C";
    s.descriptionText = "D";
    s.aboutBoxText = "A";
    s.nextVolumeMessage = "M";
    s.encrypt = 1;
    s.password = "pass";
    Bytes image = read_file(s.leftsideImagePath), mask = read_file(s.leftsideMaskPath);
    HeaderFields fields;
    fields.source_file_name = "data.zip";
    fields.package_name = "Pkg";
    fields.default_extract_path = "*t\\x";
    fields.window_caption_text = "C";
    fields.description_text = "D";
    fields.about_box_text = "A";
    fields.leftside_image = image.data();
    fields.leftside_image_size = uint32_t(image.size());
    fields.leftside_mask = mask.data();
    fields.leftside_mask_size = uint32_t(mask.size());
    fields.auto_extract = 1;
    fields.encrypted = 1;
    ByteBlock header = build_package_header(fields);
    SplitInput input;
    input.settings = &s;
    input.header = header.data;
    input.header_size = header.size;
    SplitOutcome outcome = split_package(input);
    block_free(&header);
    ASSERT_EQ(outcome.result, SplitResult::Done);

    std::vector<std::string> names;
    for (const auto &entry : fs::directory_iterator(at("engine"))) names.push_back(entry.path().filename().string());
    ASSERT_EQ(names.size(), outcome.volumes_written);
    EXPECT_GE(names.size(), 4u);
    for (const std::string &name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(at("cli/" + name)));
        EXPECT_EQ(read_file(at("cli/" + name)), read_file(at("engine/" + name)));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(at("cli")), fs::directory_iterator()), long(names.size()));
}

TEST_F(CliTest, EmptyAndOneVolumeSourcesRoundTrip) {
    struct Case {
        const char *name;
        size_t size;
    } cases[] = {{"empty.txt", 0}, {"small.txt", 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(at(c.name), pattern(c.size, 5));
        ToolRun split = run({"split", c.name, "--first-dress", "bare"});
        EXPECT_RUN(split, 0);
        std::string base = fs::path(c.name).stem().string();
        EXPECT_EQ(volumes(base + " - ").size(), 1u);
        fs::rename(at(c.name), at(std::string(c.name) + ".orig"));
        EXPECT_RUN(run({"weld", base + " - 01.mrv"}), 0);  // the stored name, in the current folder
        EXPECT_EQ(read_file(at(c.name)), pattern(c.size, 5));
        ToolRun info = run({"info", base + " - 01.mrv"});
        EXPECT_NE(info.out.find("Volumes:        1\n"), std::string::npos) << info.out;
    }
}

TEST_F(CliTest, ExistingVolumesAreRefusedOverwrittenOrSkipped) {
    write_file(at("data.bin"), pattern(30000, 1));
    write_text(at("data - 01.exe"), "precious");
    ToolRun refused = run({"split", "data.bin", "-s", "20K"});
    EXPECT_RUN(refused, 3);
    EXPECT_NE(refused.err.find("morvanta-cli: './data - 01.exe' already exists; nothing was written: --force replaces "
                               "it once the new package is whole"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(volumes("data - "), std::vector<std::string>{"data - 01.exe"});
    EXPECT_EQ(read_file(at("data - 01.exe")), Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));

    // Skipped: the first volume takes the next free number, the one found stays.
    ToolRun skipped = run({"split", "data.bin", "-s", "20K", "--skip-existing"});
    EXPECT_RUN(skipped, 0);
    EXPECT_EQ(read_file(at("data - 01.exe")), Bytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
    EXPECT_EQ(volumes("data - "), (std::vector<std::string>{"data - 01.exe", "data - 02.exe", "data - 03.exe"}));
    EXPECT_RUN(run({"weld", "data - 02.exe", "-o", "back.bin"}), 0);
    EXPECT_EQ(read_file(at("back.bin")), pattern(30000, 1));

    // A next volume cannot be skipped: --skip-existing refuses it.
    fs::create_directory(at("n"));
    write_text(at("n/data - 02.exe"), "precious");
    ToolRun next_exists = run({"split", "data.bin", "-s", "20K", "-o", "n", "--skip-existing"});
    EXPECT_RUN(next_exists, 3);
    EXPECT_EQ(next_exists.err, "morvanta-cli: 'n/data - 02.exe' already exists; nothing was written: --force "
                               "replaces it once the new package is whole\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(at("n")), fs::directory_iterator()), 1);

    ToolRun forced = run({"split", "data.bin", "-s", "20K", "-o", "n", "--force"});
    EXPECT_RUN(forced, 0);
    EXPECT_EQ(fs::file_size(at("n/data - 02.exe")), fs::file_size(at("data - 03.exe")));
}

TEST_F(CliTest, WeldRefusesExistingOutputWrongPasswordAndNonVolumes) {
    write_file(at("data.bin"), pattern(50000, 2));
    write_text(at("pw"), "right");
    write_text(at("bad"), "wrong");
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--password-file", "pw"}).exit_code, 0);

    ToolRun exists = run({"weld", "data - 01.exe", "--password-file", "pw"});  // data.bin is here
    EXPECT_RUN(exists, 3);
    EXPECT_NE(exists.err.find("'./data.bin' already exists; --force overwrites it"), std::string::npos) << exists.err;
    EXPECT_EQ(read_file(at("data.bin")), pattern(50000, 2));

    ToolRun wrong = run({"weld", "data - 01.exe", "-o", "out.bin", "--password-file", "bad"});
    EXPECT_RUN(wrong, 4);
    EXPECT_NE(wrong.err.find("the password is wrong"), std::string::npos) << wrong.err;
    EXPECT_FALSE(fs::exists(at("out.bin")));

    ToolRun no_password = run({"weld", "data - 01.exe", "-o", "out.bin"});
    EXPECT_RUN(no_password, 2);
    EXPECT_NE(no_password.err.find("--password-file"), std::string::npos);

    ToolRun forced = run({"weld", "data - 01.exe", "--password-file", "pw", "--force"});
    EXPECT_RUN(forced, 0);
    EXPECT_EQ(read_file(at("data.bin")), pattern(50000, 2));

    ToolRun not_volume = run({"weld", "pw"});
    EXPECT_RUN(not_volume, 4);
    EXPECT_EQ(not_volume.err, "morvanta-cli: 'pw' is not a volume of a Morvanta package\n");
    // A next volume is welded from the first volume beside it; alone it is no first volume.
    ToolRun next_volume = run({"weld", "data - 02.exe", "-o", "from2.bin", "--password-file", "pw"});
    EXPECT_RUN(next_volume, 0);
    EXPECT_EQ(read_file(at("from2.bin")), pattern(50000, 2));
    fs::create_directory(at("away"));
    fs::rename(at("data - 01.exe"), at("away") / "data - 01.exe");
    ToolRun alone = run({"weld", "data - 02.exe"});
    EXPECT_RUN(alone, 4);
    EXPECT_NE(alone.err.find("'data - 02.exe' is not the first volume of a package"), std::string::npos) << alone.err;
    ToolRun missing = run({"weld", "nothing.exe"});
    EXPECT_RUN(missing, 1);
    EXPECT_EQ(missing.err, "morvanta-cli: cannot open 'nothing.exe': No such file or directory\n");
}

TEST_F(CliTest, VerifyNamesMissingDamagedAndForeignVolumes) {
    write_file(at("data.bin"), pattern(100000, 4));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--first-dress", "bare", "--next-dress", "bare"}).exit_code, 0);
    ASSERT_EQ(volumes("data - ").size(), 5u);

    // Damaged: one byte of volume 2's chunk changed.
    Bytes second = read_file(at("data - 02.mrv"));
    second[100] ^= 0x40;
    write_file(at("data - 02.mrv"), second);
    ToolRun damaged = run({"verify", "data - 01.mrv"});
    EXPECT_RUN(damaged, 4);
    EXPECT_NE(damaged.err.find("volume 2 'data - 02.mrv' fails its checksum: it is damaged"), std::string::npos)
        << damaged.err;
    EXPECT_NE(damaged.out.find("    3  ok        data - 03.mrv"), std::string::npos) << damaged.out;
    second[100] ^= 0x40;
    write_file(at("data - 02.mrv"), second);

    // Foreign: a file without the magic under the name of volume 3.
    fs::rename(at("data - 03.mrv"), at("keep"));
    write_text(at("data - 03.mrv"), "this is no volume at all");
    ToolRun foreign = run({"verify", "data - 01.mrv"});
    EXPECT_RUN(foreign, 4);
    EXPECT_NE(foreign.err.find("volume 3 'data - 03.mrv' is not a volume of a Morvanta package"), std::string::npos)
        << foreign.err;

    // Missing: named, and what lies beyond it is not reached.
    fs::remove(at("data - 03.mrv"));
    ToolRun missing = run({"verify", "data - 01.mrv"});
    EXPECT_RUN(missing, 4);
    EXPECT_NE(missing.err.find("volume 3 'data - 03.mrv' is missing: No such file or directory"), std::string::npos)
        << missing.err;
    EXPECT_NE(missing.err.find("volumes 4 to 5 were not reached"), std::string::npos) << missing.err;
    ToolRun info = run({"info", "data - 01.mrv"});
    EXPECT_RUN(info, 4);  // an incomplete package, as verify finds it
    EXPECT_NE(info.out.find("      3  data - 03.mrv  (missing)"), std::string::npos) << info.out;
    EXPECT_NE(info.err.find("volume 3 'data - 03.mrv' is missing"), std::string::npos) << info.err;

    fs::rename(at("keep"), at("data - 03.mrv"));
    ToolRun good = run({"verify", "-q", "data - 01.mrv"});
    EXPECT_RUN(good, 0);
    EXPECT_EQ(good.out, "");
}

TEST_F(CliTest, SplitRefusalsNameTheFileAndTheCause) {
    write_file(at("data.bin"), pattern(3000, 9));
    write_file(at("short.bmp"), pattern(5173, 1));
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {{"split", "none.bin"}, 1, "morvanta-cli: cannot open 'none.bin': No such file or directory\n"},
        {{"split", "data.bin", "-o", "data.bin/sub"}, 1, "morvanta-cli: cannot create the output folder 'data.bin/sub': "},
        {{"split", "data.bin", "--image", "short.bmp"}, 1,
         "morvanta-cli: the picture 'short.bmp' must be a 64x64 256-colour BMP file of 5174 bytes (it has 5173)\n"},
        {{"split", "data.bin", "--mask", "gone.bmp"}, 1,
         "morvanta-cli: cannot open 'gone.bmp': No such file or directory (the picture mask of the extractor window)\n"},
        {{"split", "data.bin", "--first-stub", "gone.zip"}, 1,
         "morvanta-cli: cannot read the custom stub 'gone.zip': No such file or directory\n"},
        {{"split", "data.bin", "--zip"}, 2,
         "morvanta-cli: --zip needs a ZIP file to split: 'data.bin' does not end in .zip\n"
         "Try 'morvanta-cli split --help'.\n"},
        {{"split", "data.bin", "--encrypt"}, 2,
         "morvanta-cli: --encrypt needs a terminal to ask for the password; give --password-file\n"},
        {{"split", "data.bin", "-s", "1000"}, 2,
         "morvanta-cli: the volume size 1000 is too small for these settings: give at least "},
        {{"split", "data.bin", "--first-rule", std::string(250, 'n') + "*n*n"}, 2,
         "morvanta-cli: the naming rule makes a volume name longer than 260 characters"},
        {{"split", "data.bin", "--first-rule", "../*n"}, 2,
         "morvanta-cli: the naming rule makes a volume name that is not a plain file name: '../data.exe'\n"},
        {{"frobnicate"}, 2,
         "morvanta-cli: unknown command 'frobnicate': split, weld, extract, info, verify, repair or recover-create\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.back());
        ToolRun r = run(c.args);
        EXPECT_RUN(r, c.exit_code);
        EXPECT_EQ(r.err.compare(0, std::string(c.message).size(), c.message), 0) << r.err;
    }
    // A bare first volume has no header: the pictures are not needed.
    EXPECT_RUN(run({"split", "data.bin", "--first-dress", "bare", "--image", "gone.bmp"}), 0);
    EXPECT_EQ(volumes("data - "), (std::vector<std::string>{"data - 01.mrv"}));
}

TEST_F(CliTest, ExtractWeldsPlainPackagesIntoTheFolder) {
    write_file(at("data.bin"), pattern(50000, 3));
    write_text(at("pw"), "right");
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--password-file", "pw"}).exit_code, 0);
    fs::remove(at("data.bin"));

    ToolRun done = run({"extract", "data - 01.exe", "-C", "got", "--password-file", "pw"});
    EXPECT_RUN(done, 0);
    EXPECT_EQ(read_file(at("got/data.bin")), pattern(50000, 3));

    // An existing file: refused without a terminal, kept, or replaced with --force.
    write_text(at("got/data.bin"), "mine");
    ToolRun refused = run({"extract", "data - 01.exe", "-C", "got", "--password-file", "pw"});
    EXPECT_RUN(refused, 3);
    EXPECT_NE(refused.err.find("got/data.bin' already exists"), std::string::npos) << refused.err;
    EXPECT_EQ(read_file(at("got/data.bin")), Bytes({'m', 'i', 'n', 'e'}));
    EXPECT_RUN(run({"extract", "data - 01.exe", "-C", "got", "--password-file", "pw", "--force"}), 0);
    EXPECT_EQ(read_file(at("got/data.bin")), pattern(50000, 3));

    write_text(at("bad"), "wrong");
    ToolRun wrong = run({"extract", "data - 01.exe", "-C", "other", "--password-file", "bad"});
    EXPECT_RUN(wrong, 4);
    EXPECT_FALSE(fs::exists(at("other/data.bin")));

    ToolRun two_levels = run({"extract", "data - 01.exe", "-C", "a/b", "--password-file", "pw"});
    EXPECT_RUN(two_levels, 1);
    EXPECT_FALSE(fs::exists(at("a")));

    write_file(at("bare.bin"), pattern(100, 4));
    ASSERT_EQ(run({"split", "bare.bin", "--first-dress", "bare"}).exit_code, 0);
    ToolRun bare = run({"extract", "bare - 01.mrv"});
    EXPECT_RUN(bare, 4);
    EXPECT_NE(bare.err.find("use 'morvanta-cli weld'"), std::string::npos) << bare.err;
}

TEST_F(CliTest, ExtractUnpacksZipPackagesAndRefusesHostileEntries) {
    Bytes a = pattern(30000, 5), b = pattern(20000, 6);
    write_file(at("archive.zip"), test::make_zip({{"docs/", {}}, {"docs/a.txt", a}, {"b.bin", b}}));
    ASSERT_EQ(run({"split", "archive.zip", "-s", "20K", "--zip"}).exit_code, 0);
    EXPECT_RUN(run({"extract", "archive - 01.exe", "-C", "out"}), 0);
    EXPECT_EQ(read_file(at("out/docs/a.txt")), a);
    EXPECT_EQ(read_file(at("out/b.bin")), b);

    // Existing files: refused without a terminal, kept with --skip-existing, replaced with --force.
    write_text(at("out/b.bin"), "mine");
    EXPECT_RUN(run({"extract", "archive - 01.exe", "-C", "out"}), 3);
    EXPECT_RUN(run({"extract", "archive - 01.exe", "-C", "out", "--skip-existing"}), 0);
    EXPECT_EQ(read_file(at("out/b.bin")), Bytes({'m', 'i', 'n', 'e'}));
    EXPECT_RUN(run({"extract", "archive - 01.exe", "-C", "out", "--force"}), 0);
    EXPECT_EQ(read_file(at("out/b.bin")), b);

    write_file(at("evil.zip"), test::make_zip({{"ok.txt", a}, {"../escape.txt", b}}));
    ASSERT_EQ(run({"split", "evil.zip", "--zip"}).exit_code, 0);
    ToolRun evil = run({"extract", "evil - 01.exe", "-C", "safe"});
    EXPECT_RUN(evil, 4);
    EXPECT_NE(evil.err.find("outside the folder"), std::string::npos) << evil.err;
    EXPECT_FALSE(fs::exists(at("escape.txt")));
    EXPECT_EQ(read_file(at("safe/ok.txt")), a);  // what came before the refused entry stays

    // No folder entries, as many archivers write them: the folders are made
    // inside the target; a link planted at one is never gone through.
    write_file(at("flat.zip"), test::make_zip({{"docs/deep/a.txt", a}, {"b.bin", b}}));
    ASSERT_EQ(run({"split", "flat.zip", "--zip"}).exit_code, 0);
    EXPECT_RUN(run({"extract", "flat - 01.exe", "-C", "flat"}), 0);
    EXPECT_EQ(read_file(at("flat/docs/deep/a.txt")), a);
    fs::create_directories(at("planted"));
    fs::create_directories(at("elsewhere"));
    fs::create_directory_symlink(at("elsewhere"), at("planted/docs"));
    ToolRun planted = run({"extract", "flat - 01.exe", "-C", "planted", "--force"});
    EXPECT_RUN(planted, 1);
    EXPECT_NE(planted.err.find("cannot create the folder 'planted/docs': a link of that name is in the way"),
              std::string::npos)
        << planted.err;
    EXPECT_TRUE(fs::is_empty(at("elsewhere")));
}

// The name in a volume's next-volume record, replaced.
void set_next_name(const fs::path &volume, const std::string &name) {
    Bytes bytes = read_file(volume);
    auto record = bytes.end() - 263;
    std::fill(record, record + 261, 0);
    std::copy(name.begin(), name.end(), record);
    write_file(volume, bytes);
}

// extract never writes over a volume of its package, and stops at a chain that loops.
TEST_F(CliTest, ExtractRefusesVolumesAsOutputAndLoops) {
    write_file(at("data.bin"), pattern(50000, 4));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K"}).exit_code, 0);
    const Bytes second = read_file(at("data - 02.exe"));
    fs::create_directory(at("linked"));
    fs::create_hard_link(at("data - 02.exe"), at("linked/data.bin"));
    ToolRun refused = run({"extract", "data - 01.exe", "-C", "linked", "--force"});
    EXPECT_RUN(refused, 2);
    EXPECT_NE(refused.err.find("is the volume 'data - 02.exe' of this package; nothing was written"), std::string::npos)
        << refused.err;
    EXPECT_EQ(read_file(at("data - 02.exe")), second);

    set_next_name(at("data - 02.exe"), "data - 01.exe");  // back to the first volume
    ToolRun loop = run({"extract", "data - 01.exe", "-C", "out"});
    EXPECT_RUN(loop, 4);
    EXPECT_NE(loop.err.find("The volume \"data - 01.exe\" is broken! It is reached a second time"), std::string::npos)
        << loop.err;
    EXPECT_FALSE(fs::exists(at("out/data.bin")));
}

TEST_F(CliTest, VersionAndOutputFolders) {
    ToolRun version = run({"--version"});
    EXPECT_RUN(version, 0);
    EXPECT_EQ(version.out.rfind("morvanta-cli ", 0), 0u) << version.out;

    // Missing folder levels are made for split and weld outputs; a trailing
    // separator or an existing folder means "into this folder".
    write_file(at("data.bin"), pattern(30000, 5));
    EXPECT_RUN(run({"split", "data.bin", "-o", "new/deep", "-s", "20K", "--first-dress", "bare"}), 0);
    ASSERT_TRUE(fs::exists(at("new/deep/data - 01.mrv")));
    for (const char *output : {"w/x/", "new", "y/z/named.bin"}) {
        SCOPED_TRACE(output);
        EXPECT_RUN(run({"weld", "new/deep/data - 01.mrv", "-o", output}), 0);
    }
    EXPECT_EQ(read_file(at("w/x/data.bin")), pattern(30000, 5));
    EXPECT_EQ(read_file(at("new/data.bin")), pattern(30000, 5));
    EXPECT_EQ(read_file(at("y/z/named.bin")), pattern(30000, 5));

    // Natively a backslash belongs to a name: a folder called "a\b" is one folder.
    fs::create_directory(at("a\\b"));
    fs::copy(at("new/deep"), at("a\\b"));
    EXPECT_RUN(run({"verify", "a\\b/data - 01.mrv"}), 0);
}

// "-o -" writes the welded file to the standard output; after a failure
// nothing is removed, and the message says what was sent.
TEST_F(CliTest, WeldToStandardOutput) {
    write_file(at("data.bin"), pattern(50000, 6));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K"}).exit_code, 0);
    ToolRun piped = run({"weld", "data - 01.exe", "-o", "-"});
    EXPECT_RUN(piped, 0);
    const Bytes source = pattern(50000, 6);
    EXPECT_TRUE(piped.out == std::string(source.begin(), source.end()));

    Bytes third = read_file(at("data - 03.exe"));
    third[third.size() - 300] ^= 1;
    write_file(at("data - 03.exe"), third);
    ToolRun damaged = run({"weld", "data - 01.exe", "-o", "-"});
    EXPECT_RUN(damaged, 4);

    // A missing volume: the standard output has what was verified before it;
    // a file is never left half-written.
    fs::remove(at("data - 03.exe"));
    ToolRun streamed = run({"weld", "data - 01.exe", "-o", "-"});
    EXPECT_RUN(streamed, 4);
    const std::string verified = std::to_string(streamed.out.size()) + " verified bytes";
    EXPECT_NE(streamed.err.find("the standard output has received " + verified + " welded before"), std::string::npos)
        << streamed.err;
    EXPECT_NE(damaged.err.find("the standard output has received " + verified), std::string::npos) << damaged.err;
    ToolRun missing = run({"weld", "data - 01.exe", "-o", "part.bin"});
    EXPECT_RUN(missing, 4);
    EXPECT_NE(missing.err.find("; nothing was written; no file './part.bin' was made\n"), std::string::npos)
        << missing.err;
    EXPECT_FALSE(fs::exists(at("part.bin")));
    EXPECT_TRUE(test::temporaries_under(work_.string()).empty());
}

// A weld ended by a signal part-way: SIGKILL leaves its temporary file (no
// process can prevent that) but nothing under the output's name, and a file
// that was there stays as it was; SIGTERM and SIGHUP stop it as Ctrl-C does,
// at the engine's next check, with the exit code of a cancel and no
// temporary file left.
TEST_F(CliTest, SignalsPartWayLeaveNoOutput) {
    // Many volumes, so that the weld runs a while and checks often.
    write_file(at("data.bin"), pattern(48 << 20, 13));
    ASSERT_EQ(run({"split", "data.bin", "-s", "512K", "--first-dress", "bare", "--next-dress", "bare"}).exit_code, 0);
    fs::remove(at("data.bin"));
    struct Case {
        const char *label;
        int signal_number;
        bool existing;
    } cases[] = {
        {"SIGKILL over an existing file", SIGKILL, true},
        {"SIGKILL", SIGKILL, false},
        {"SIGTERM over an existing file", SIGTERM, true},
        {"SIGHUP", SIGHUP, false},
    };
    const Bytes old = pattern(1000, 14);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string &name : test::temporaries_under(work_.string())) fs::remove(at(name));
        fs::remove(at("welded.bin"));
        if (c.existing) write_file(at("welded.bin"), old);
        pid_t pid = start({"weld", "data - 01.mrv", "-o", "welded.bin", "--force"});
        ASSERT_NE(pid, 0);
        // Bounded: the temporary file appears at once, or the tool has ended.
        bool seen = false;
        for (int i = 0; i < 100000 && !seen; ++i) {
            seen = !test::temporaries_under(work_.string()).empty();
            if (!seen) usleep(100);
        }
        if (seen) kill(pid, c.signal_number);
        ToolRun r = collect(pid);
        ASSERT_TRUE(seen) << r.err;
        if (c.signal_number == SIGKILL) {
            EXPECT_EQ(r.exit_code, -1);
        } else {
            EXPECT_RUN(r, 3);
            EXPECT_NE(r.err.find("cancelled; nothing was written"), std::string::npos) << r.err;
            EXPECT_TRUE(test::temporaries_under(work_.string()).empty());
        }
        if (c.existing) {
            EXPECT_TRUE(read_file(at("welded.bin")) == old);
        } else {
            EXPECT_FALSE(fs::exists(at("welded.bin")));
        }
    }
}

// A file written into a folder replaces a link at its name and never writes
// through it: extraction, ZIP entries, the weld's output beside the volumes or
// in a folder given with -o DIR/. A link the user named with -o is followed.
TEST_F(CliTest, LinksInAFolderAreReplacedNeverWrittenThrough) {
    const Bytes source = pattern(50000, 15), entry = pattern(3000, 16);
    write_file(at("data.bin"), source);
    write_file(at("archive.zip"), test::make_zip({{"a.txt", entry}}));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K"}).exit_code, 0);
    ASSERT_EQ(run({"split", "archive.zip", "-s", "20K", "--zip"}).exit_code, 0);
    fs::remove(at("data.bin"));
    fs::create_directory(at("outside"));
    struct Case {
        std::vector<std::string> args;
        const char *link;
        const Bytes *content;
        bool followed;
    } cases[] = {
        {{"extract", "data - 01.exe", "-C", "plain", "--force"}, "plain/data.bin", &source, false},
        {{"extract", "archive - 01.exe", "-C", "unpacked", "--force"}, "unpacked/a.txt", &entry, false},
        {{"weld", "data - 01.exe", "-o", "welds/", "--force"}, "welds/data.bin", &source, false},
        {{"weld", "data - 01.exe", "--force"}, "data.bin", &source, false},
        {{"weld", "data - 01.exe", "-o", "named.bin", "--force"}, "named.bin", &source, true},
    };
    const Bytes theirs = pattern(100, 17);
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link);
        fs::path target = at("outside") / ("target" + std::to_string(++n));
        write_file(target, theirs);
        fs::create_directories(at(c.link).parent_path());
        fs::create_symlink(target, at(c.link));
        ToolRun r = run(c.args);
        EXPECT_RUN(r, 0);
        EXPECT_EQ(fs::is_symlink(at(c.link)), c.followed);
        EXPECT_TRUE(read_file(at(c.link)) == *c.content);
        EXPECT_TRUE(read_file(target) == (c.followed ? *c.content : theirs));
    }
}

// One cause, one exit code, whichever command meets it.
TEST_F(CliTest, WeldAndExtractExitAlikeForTheSameCause) {
    write_file(at("data.bin"), pattern(50000, 3));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K"}).exit_code, 0);
    const Bytes third = read_file(at("data - 03.exe"));
    Bytes damaged = third;
    damaged[damaged.size() - 300] ^= 1;
    struct Case {
        const char *label;
        const Bytes *volume3;  // null: missing
        bool existing_output;
        int exit_code;
    } cases[] = {
        {"a missing volume", nullptr, false, 4},
        {"a damaged volume", &damaged, false, 4},
        {"an existing output, no --force", &third, true, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        for (const char *folder : {"welded", "extracted"}) {
            fs::remove_all(at(folder));
            fs::create_directory(at(folder));
            if (c.existing_output) write_text(at(folder) / "data.bin", "mine");
        }
        if (c.volume3) write_file(at("data - 03.exe"), *c.volume3);
        else fs::remove(at("data - 03.exe"));
        ToolRun weld = run({"weld", "data - 01.exe", "-o", "welded/"});
        ToolRun extract = run({"extract", "data - 01.exe", "-C", "extracted"});
        EXPECT_RUN(weld, c.exit_code);
        EXPECT_RUN(extract, c.exit_code);
        if (!c.volume3) {
            EXPECT_NE(extract.err.find("cannot open the volume 'data - 03.exe' beside the first volume: No such file "
                                       "or directory; nothing was written; no file 'extracted/data.bin' was made"),
                      std::string::npos)
                << extract.err;
        }
        if (c.existing_output) {
            EXPECT_EQ(read_file(at("welded/data.bin")), Bytes({'m', 'i', 'n', 'e'}));
            EXPECT_EQ(read_file(at("extracted/data.bin")), Bytes({'m', 'i', 'n', 'e'}));
        }
    }
}

// Two welds into one output at once: whichever puts its file in place last,
// the output is one package's file, whole, never a mix of both.
TEST_F(CliTest, TwoWeldsIntoOneOutputLeaveOneWholeFile) {
    const Bytes a = pattern(3000000, 1), b = pattern(3000000, 2);
    for (const char *folder : {"a", "b"}) {
        fs::create_directory(at(folder));
        write_file(at(folder) / "data.bin", folder[0] == 'a' ? a : b);
        ASSERT_EQ(run({"split", std::string(folder) + "/data.bin", "-s", "600K", "-o", folder}).exit_code, 0);
    }
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ToolRun r = run_by_shell({},
                                 "\"$0\" weld 'a/data - 01.exe' -o out.bin -f -q & "
                                 "\"$0\" weld 'b/data - 01.exe' -o out.bin -f -q; wait",
                                 {}, "");
        const Bytes out = read_file(at("out.bin"));
        EXPECT_TRUE(out == a || out == b);
        for (const auto &entry : fs::directory_iterator(work_))
            EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
    }
}

// With recovery files beside the package, extract holds every volume against
// them first: a volume of another package, which passes its own checksum, is
// named and nothing is extracted.
TEST_F(CliTest, ExtractNamesAVolumeOfAnotherPackage) {
    write_file(at("data.bin"), pattern(50000, 3));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--recovery", "50"}).exit_code, 0);
    fs::create_directory(at("other"));
    write_file(at("other/data.bin"), pattern(50000, 4));
    ASSERT_EQ(run({"split", "other/data.bin", "-s", "20K", "-o", "other"}).exit_code, 0);
    fs::copy_file(at("other/data - 02.exe"), at("data - 02.exe"), fs::copy_options::overwrite_existing);
    ToolRun r = run({"extract", "data - 01.exe", "-C", "out"});
    EXPECT_RUN(r, 4);
    EXPECT_NE(r.err.find("data - 02.exe' differs from its description in the recovery files: of another package, "
                         "or changed"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(at("out/data.bin")));
}

// Every volume but the last is as long as the first, and the last is not
// longer: a volume that breaks it is of another package, or cut, and verify,
// weld and extract name it as a damaged package.
TEST_F(CliTest, AVolumeOfAnotherLengthIsNamed) {
    write_file(at("data.bin"), pattern(50000, 3));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K"}).exit_code, 0);
    const Bytes second = read_file(at("data - 02.exe")), third = read_file(at("data - 03.exe"));
    struct Shape {
        const char *label, *volume;
        Bytes second, third;
    };
    Bytes cut = second, longer_last = third;
    cut.erase(cut.begin() + 100, cut.begin() + 101);  // one byte of its chunk gone
    longer_last.insert(longer_last.begin() + 100, second.size() - third.size() + 1, 'x');
    const Shape shapes[] = {
        {"a middle volume cut", "data - 02.exe", cut, third},
        {"a last volume longer than the first", "data - 03.exe", second, longer_last},
    };
    for (const Shape &shape : shapes) {
        SCOPED_TRACE(shape.label);
        write_file(at("data - 02.exe"), shape.second);
        write_file(at("data - 03.exe"), shape.third);
        const std::string named = shape.volume + std::string("' is of another package, or cut");
        for (const std::vector<std::string> &args :
             {std::vector<std::string>{"verify", "data - 01.exe"}, {"weld", "data - 01.exe", "-o", "back.bin"},
              {"extract", "data - 01.exe", "-C", "out"}}) {
            SCOPED_TRACE(args[0]);
            ToolRun r = run(args);
            EXPECT_RUN(r, 4);
            EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        }
        EXPECT_FALSE(fs::exists(at("back.bin")));
        EXPECT_FALSE(fs::exists(at("out/data.bin")));
    }
}

// Nothing the tool does writes over a volume of the package or over the file
// being split, whatever --force says.
TEST_F(CliTest, VolumesAndSourcesAreNeverOverwritten) {
    write_file(at("data.bin"), pattern(50000, 7));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--first-dress", "bare", "--next-dress", "bare"}).exit_code, 0);
    const Bytes second = read_file(at("data - 02.mrv"));
    for (const char *output : {"data - 01.mrv", "data - 02.mrv"}) {
        ToolRun r = run({"weld", "data - 01.mrv", "-o", output, "-f"});
        EXPECT_RUN(r, 2);
        EXPECT_NE(r.err.find("of this package; nothing was written"), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(at("data - 02.mrv")), second);
    EXPECT_RUN(run({"verify", "data - 01.mrv"}), 0);

    ToolRun own = run({"split", "data.bin", "--first-rule", "data", "--first-ext", "bin", "--first-dress", "bare", "-f"});
    EXPECT_RUN(own, 2);
    EXPECT_NE(own.err.find("would replace the file to split"), std::string::npos) << own.err;
    EXPECT_EQ(read_file(at("data.bin")), pattern(50000, 7));
}

// Rules that give two volumes one name are refused before anything is
// written, --force or not: the later volume would overwrite the earlier.
TEST_F(CliTest, RulesGivingTwoVolumesOneNameWriteNothing) {
    write_file(at("data.bin"), pattern(50000, 7));
    for (const char *next_rule : {"*n part", "data - 01"}) {
        SCOPED_TRACE(next_rule);
        ToolRun r = run({"split", "data.bin", "-s", "20K", "--next-rule", next_rule, "--force"});
        EXPECT_RUN(r, 2);
        EXPECT_NE(r.err.find("the naming rules give more than one volume the name '"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
        EXPECT_EQ(volumes("data"), (std::vector<std::string>{"data.bin"}));
    }
}

// A source that tells no size (a pipe, the standard input, a named pipe) is
// read to its end: its volumes are those of a file of the same bytes, whether
// it ends within a volume, right after a full chunk (2093 bytes in the first
// volume, 2109 in a next one) or right where a last volume is full (2350).
// Every run is bounded, so that a source waited for in vain fails the test.
TEST_F(CliTest, SourcesReadToTheirEndSplitAsTheirFilesDo) {
    const std::vector<std::string> options = {"--source-name", "data.bin", "-s", "2400", "--first-dress",
                                              "bare", "--next-dress", "bare", "-q"};
    const size_t sizes[] = {0, 1000, 2350, 2351, 2093 + 2109, 2093 + 2 * 2109, 20000};
    struct Way {
        const char *name;
        const char *script;  // runs the tool as "$0" "$@" on the bytes of source.bin
    } ways[] = {
        {"standard input", "cat source.bin | timeout 60 \"$0\" \"$@\" -"},
        // The tool opens the pipe before its writer does: it waits for the writer.
        {"named pipe", "rm -f fifo && mkfifo fifo && { timeout 60 \"$0\" \"$@\" fifo & } && "
                       "timeout 60 sh -c 'cat source.bin > fifo'; wait $!"},
        {"process substitution", "exec timeout 60 bash -c '\"$0\" \"$@\" <(cat source.bin)' \"$0\" \"$@\""},
    };
    for (size_t size : sizes) {
        const Bytes source = pattern(size, uint32_t(size) + 3);
        write_file(at("source.bin"), source);
        fs::create_directories(at("file"));
        write_file(at("file") / "data.bin", source);
        std::vector<std::string> args = {"split", "file/data.bin", "-o", "file"};
        args.insert(args.end(), options.begin() + 2, options.end());
        ASSERT_EQ(run(args).exit_code, 0);
        std::vector<Bytes> expected;
        for (const auto &entry : fs::directory_iterator(at("file")))
            if (entry.path().extension() == ".mrv") expected.push_back(read_file(entry.path()));
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(size) + " bytes");
            fs::remove_all(at("out"));
            std::vector<std::string> split = {"split", "-o", "out"};
            split.insert(split.end(), options.begin(), options.end());
            ToolRun r = run_by_shell({}, way.script, split, "");
            ASSERT_EQ(r.exit_code, 0) << r.err;
            std::vector<Bytes> made;
            for (const auto &entry : fs::directory_iterator(at("out"))) made.push_back(read_file(entry.path()));
            EXPECT_EQ(made.size(), expected.size());
            EXPECT_TRUE(std::is_permutation(made.begin(), made.end(), expected.begin(), expected.end()));
            ToolRun weld = run({"weld", "out/data - 01.mrv", "-o", "back.bin", "-f"});
            EXPECT_RUN(weld, 0);
            EXPECT_EQ(read_file(at("back.bin")), source);
        }
        fs::remove_all(at("file"));
    }
}

// What cannot be read to an end, or has no name to store, is refused before
// anything is written.
TEST_F(CliTest, SourcesWithoutAFileAreRefusedClearly) {
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const std::string socket_path = at("socket").string();
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        const char *message;
    } cases[] = {
        {{"split", "-"}, 2,
         "morvanta-cli: split - reads the standard input: give --source-name NAME, the file name to store in the "
         "package\n"},
        {{"split", "-", "--source-name", "a/b.bin"}, 2,
         "morvanta-cli: --source-name 'a/b.bin' is not a plain file name (no folder, drive, '.' or '..')\n"},
        {{"split", "-", "--source-name", "b.bin", "--password-file", "-"}, 2,
         "morvanta-cli: split - and --password-file - cannot both read the standard input\n"},
        {{"split", "socket"}, 1, "morvanta-cli: cannot split 'socket': it is a socket, which cannot be read as a file\n"},
        {{"split", "."}, 1, "morvanta-cli: cannot split '.': it is a folder\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[1]);
        ToolRun r = run(c.args);
        EXPECT_RUN(r, c.exit_code);
        EXPECT_EQ(r.err.compare(0, std::string(c.message).size(), c.message), 0) << r.err;
    }
    close(listener);
    EXPECT_EQ(volumes("b"), std::vector<std::string>());
    EXPECT_EQ(volumes("socket - "), std::vector<std::string>());
}

// A volume that is a named pipe (no writer: opening it must not wait) or a
// device (reading it never ends) is a broken volume: every reader names it
// and ends with 4 at once.
TEST_F(CliTest, VolumesThatAreNoFilesAreBroken) {
    write_file(at("data.bin"), pattern(50000, 10));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "-q"}).exit_code, 0);
    const Bytes first = read_file(at("data - 01.exe"));
    struct Placement {
        const char *volume;  // replaced by the odd file
        bool device;         // /dev/zero through a link, else a named pipe
    } placements[] = {{"data - 02.exe", false}, {"data - 02.exe", true}, {"data - 01.exe", false}};
    const std::vector<std::string> commands[] = {{"weld", "-o", "out.bin", "-f"}, {"verify"}, {"info"}, {"extract", "-C", "x"}};
    for (const Placement &p : placements) {
        const Bytes kept = read_file(at(p.volume));
        fs::remove(at(p.volume));
        if (p.device) fs::create_symlink("/dev/zero", at(p.volume));
        else ASSERT_EQ(mkfifo(at(p.volume).c_str(), 0600), 0);
        for (const auto &command : commands) {
            SCOPED_TRACE(std::string(p.volume) + (p.device ? " (device) " : " (pipe) ") + command[0]);
            std::vector<std::string> args = {command[0], "data - 01.exe"};
            args.insert(args.end(), command.begin() + 1, command.end());
            ToolRun r = run_by_shell({}, "exec timeout 60 \"$0\" \"$@\"", args, "");
            EXPECT_RUN(r, 4);
            EXPECT_NE(r.err.find(p.volume), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("t a regular file"), std::string::npos) << r.err;
        }
        fs::remove(at(p.volume));
        write_file(at(p.volume), kept);
    }
    EXPECT_EQ(read_file(at("data - 01.exe")), first);
    EXPECT_RUN(run({"verify", "data - 01.exe"}), 0);
}

// Texts from a package reach the terminal through the printable filter; a
// chain that loops is named; a count of 0 reads as one volume everywhere.
TEST_F(CliTest, PackageTextsLoopsAndOddCounts) {
    write_file(at("data.bin"), pattern(50000, 8));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--first-dress", "bare", "--next-dress", "bare"}).exit_code, 0);
    set_next_name(at("data - 02.mrv"), "\x1b]0;owned\x07");
    const std::vector<std::string> commands[] = {
        {"weld", "data - 01.mrv", "-o", "out.bin"}, {"verify", "data - 01.mrv"}, {"info", "data - 01.mrv"}};
    for (const auto &command : commands) {
        ToolRun r = run(command);
        EXPECT_EQ((r.out + r.err).find('\x1b'), std::string::npos) << command[0];
        EXPECT_NE((r.out + r.err).find("\\x1B]0;owned\\x07"), std::string::npos) << command[0] << r.out << r.err;
    }

    set_next_name(at("data - 02.mrv"), "data - 01.mrv");  // back to the first volume
    ToolRun loop = run({"weld", "data - 01.mrv", "-o", "loop.bin"});
    EXPECT_RUN(loop, 4);
    EXPECT_NE(loop.err.find("the volume 'data - 01.mrv' is broken: it is reached a second time"), std::string::npos) << loop.err;
    ToolRun verify = run({"verify", "data - 01.mrv"});
    EXPECT_RUN(verify, 4);
    EXPECT_NE(verify.err.find("volume 3 'data - 01.mrv' is broken: it is reached a second time"), std::string::npos) << verify.err;
    ToolRun info = run({"info", "data - 01.mrv"});
    EXPECT_NE(info.out.find("      3  data - 01.mrv  (reached a second time"), std::string::npos) << info.out;

    // A volume that is there but cannot be opened (a socket: even root cannot)
    // is a failure to read, exit 1, not a damaged package.
    set_next_name(at("data - 02.mrv"), "data - 03.mrv");
    fs::remove(at("data - 03.mrv"));
    int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::string socket_path = at("data - 03.mrv").string();
    if (socket_path.size() < sizeof address.sun_path) {
        std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        EXPECT_RUN(run({"weld", "data - 01.mrv", "-o", "socket.bin"}), 1);
        EXPECT_RUN(run({"verify", "data - 01.mrv"}), 1);
    }
    close(listener);

    // A source name with a control character is no file name the tool makes.
    write_file(at("one.bin"), pattern(100, 9));
    ASSERT_EQ(run({"split", "one.bin", "--first-dress", "bare", "--first-rule", "one"}).exit_code, 0);
    Bytes one = read_file(at("one.mrv"));
    one[35] = '\x1b';  // the first character of the stored source name
    write_file(at("one.mrv"), one);
    ToolRun control = run({"weld", "one.mrv"});
    EXPECT_RUN(control, 4);
    EXPECT_NE(control.err.find("'\\x1Bne.bin', is not a plain file name"), std::string::npos) << control.err;

    // A count of 0 (a split that did not finish): weld and verify read one volume and say so.
    one[35] = 'o';
    one[27] = 0;
    write_file(at("one.mrv"), one);
    const std::vector<std::string> readers[] = {{"weld", "one.mrv", "-o", "back.bin"}, {"verify", "-q", "one.mrv"}};
    for (const auto &command : readers) {
        ToolRun r = run(command);
        EXPECT_RUN(r, 0);
        EXPECT_NE(r.err.find("warning: the first volume counts 0 volumes"), std::string::npos) << r.err;
    }
    EXPECT_EQ(read_file(at("back.bin")), pattern(100, 9));
}

// A ZIP archive of one deflated entry: far smaller than the file it unpacks to.
Bytes deflated_zip(const std::string &name, const Bytes &bytes) {
    z_stream z = {};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes packed(deflateBound(&z, uLong(bytes.size())));
    z.next_in = const_cast<Bytef *>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    deflate(&z, Z_FINISH);
    packed.resize(z.total_out);
    deflateEnd(&z);
    uint32_t crc = uint32_t(crc32(0, bytes.data(), uInt(bytes.size())));
    Bytes out;
    auto u16 = [&out](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&u16](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto sizes = [&] {
        u32(crc), u32(uint32_t(packed.size())), u32(uint32_t(bytes.size())), u16(uint32_t(name.size()));
    };
    u32(0x04034b50), u16(20), u16(0), u16(8), u16(0), u16(0x21), sizes(), u16(0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), packed.begin(), packed.end());
    uint32_t central = uint32_t(out.size());
    u32(0x02014b50), u16(20), u16(20), u16(0), u16(8), u16(0), u16(0x21), sizes();
    u16(0), u16(0), u16(0), u16(0), u32(0), u32(0);
    out.insert(out.end(), name.begin(), name.end());
    uint32_t central_size = uint32_t(out.size()) - central;
    u32(0x06054b50), u16(0), u16(0), u16(1), u16(1), u32(central_size), u32(central), u16(0);
    return out;
}

// A name for test messages, its bytes above 127 as \xNN.
std::string printable_name(const std::string &name) {
    std::string out;
    for (unsigned char c : name) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c >= 0x20 && c < 0x7f ? std::string(1, char(c)) : std::string(hex);
    }
    return out;
}

bool is_prefix_of(const Bytes &part, const Bytes &whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

// Writes that fail for real: under the shell's file-size limit every file
// ends at the limit and the next write fails with EFBIG (the tool ignores
// SIGXFSZ). Each command ends with its "cannot write" message and exit code 1,
// and leaves the files as that message says: a welded or extracted file
// nothing at all.
TEST_F(CliTest, WritesBeyondTheFileSizeLimitFailAndSayWhatStays) {
    constexpr int kBlocks = 64;
    constexpr uintmax_t kLimit = kBlocks * 512;  // POSIX: ulimit -f counts 512-byte blocks
    const Bytes source = pattern(300000, 11), zeros(300000, 0);
    write_file(at("data.bin"), source);
    write_file(at("archive.zip"), test::make_zip({{"big.bin", source}}));
    write_file(at("deflated.zip"), deflated_zip("zeros.bin", zeros));
    ASSERT_LT(fs::file_size(at("deflated.zip")), kLimit);
    for (const char *package : {"data.bin", "archive.zip", "deflated.zip"}) {
        std::vector<std::string> args = {"split", package, "-s", "20K"};
        if (std::string(package).find(".zip") != std::string::npos) args.push_back("--zip");
        ASSERT_EQ(run(args).exit_code, 0) << package;
    }
    fs::create_directory(at("tmp"));

    struct Case {
        std::vector<std::string> args;
        std::string message_start, message_end;
        const char *kept;      // the file that stays, cut at the limit
        const Bytes *content;  // of which it holds the start
    } cases[] = {
        {{"weld", "data - 01.exe", "-o", "welded.bin"},
         "morvanta-cli: cannot write './welded.bin': File too large; nothing was written; no file './welded.bin' "
         "was made\n",
         "", nullptr, nullptr},
        {{"extract", "data - 01.exe", "-C", "plain"},
         "morvanta-cli: cannot write 'plain/data.bin': File too large; nothing was written; no file "
         "'plain/data.bin' was made\n",
         "", nullptr, nullptr},
        // The archive is staged beside its entries, in the extract folder.
        {{"extract", "archive - 01.exe", "-C", "unpacked"},
         "morvanta-cli: cannot write the temporary file 'unpacked/arc",
         "': File too large; it is removed and nothing was unpacked\n", nullptr, nullptr},
        {{"extract", "deflated - 01.exe", "-C", "inflated"},
         "morvanta-cli: cannot write 'inflated/zer",
         ".TMP', the temporary file of the entry being unpacked: File too large; it is removed, the entries before "
         "it stay, the package's temporary file is removed\n",
         nullptr, nullptr},
        {{"split", "data.bin", "-s", "100K", "-o", "volumes", "--first-dress", "bare"},
         "morvanta-cli: cannot write 'volumes/data - 01.mrv': File too large; nothing was written, no volume was "
         "made\n",
         "", nullptr, nullptr},
        // Over the package of data.bin, which stays as it was.
        {{"split", "archive.zip", "--source-name", "data.bin", "-s", "100K", "-f"},
         "morvanta-cli: cannot write './data - 01.exe': File too large; nothing was written, no volume was made; the ",
         " files it would replace are unchanged\n", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        ToolRun r = run_limited(kBlocks, c.args);
        EXPECT_RUN(r, 1);
        EXPECT_EQ(r.err.compare(0, c.message_start.size(), c.message_start), 0) << r.err;
        EXPECT_TRUE(r.err.size() >= c.message_end.size() &&
                    r.err.compare(r.err.size() - c.message_end.size(), std::string::npos, c.message_end) == 0)
            << r.err;
        EXPECT_TRUE(fs::is_empty(at("tmp")));  // no temporary file stays behind
        if (c.kept) {
            ASSERT_TRUE(fs::exists(at(c.kept)));
            EXPECT_EQ(fs::file_size(at(c.kept)), kLimit);
            if (c.content) {
                EXPECT_TRUE(is_prefix_of(read_file(at(c.kept)), *c.content));
            }
        }
    }
    // Nothing was unpacked from the archive whose temporary file could not be written.
    EXPECT_TRUE(!fs::exists(at("unpacked")) || fs::is_empty(at("unpacked")));
    // Nor is anything left of the entry that failed: neither it nor its temporary file.
    EXPECT_TRUE(!fs::exists(at("inflated")) || fs::is_empty(at("inflated")));
    // No volume stays, nor the folder the split made for them; the package
    // the last split would have replaced still verifies and welds.
    EXPECT_FALSE(fs::exists(at("volumes")));
    EXPECT_RUN(run({"verify", "-q", "data - 01.exe"}), 0);
    EXPECT_RUN(run({"weld", "data - 01.exe", "-o", "again.bin"}), 0);
    EXPECT_EQ(read_file(at("again.bin")), source);
    // Neither the welded nor the extracted file, nor their temporary files, stay.
    EXPECT_FALSE(fs::exists(at("welded.bin")));
    EXPECT_FALSE(fs::exists(at("plain/data.bin")));
    EXPECT_TRUE(test::temporaries_under(work_.string()).empty());
}

// Writes onto a full disk, where one can be made (see run_on_full_disk): the
// same messages with the system's reason, exit code 1, and the files as said:
// nothing of a welded or extracted file.
TEST_F(CliTest, WritesOntoAFullDiskFailAndSayWhatStays) {
    fs::create_directory(at("disk"));
    fs::create_directory(at("left"));
    if (run_on_full_disk({"--version"}).exit_code != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    const Bytes source = pattern(300000, 12);
    write_file(at("data.bin"), source);
    write_file(at("archive.zip"), test::make_zip({{"big.bin", source}}));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K"}).exit_code, 0);
    ASSERT_EQ(run({"split", "archive.zip", "-s", "20K", "--zip"}).exit_code, 0);

    struct Case {
        std::vector<std::string> args;
        std::string message;  // its start
        const char *folder;   // a folder the command made on the disk (in work/left), left empty
    } cases[] = {
        {{"weld", "data - 01.exe", "-o", "disk/welded.bin"},
         "morvanta-cli: cannot write 'disk/welded.bin': No space left on device; nothing was written; no file "
         "'disk/welded.bin' was made\n",
         nullptr},
        {{"extract", "data - 01.exe", "-C", "disk/plain"},
         "morvanta-cli: cannot write 'disk/plain/data.bin': No space left on device; nothing was written; no file "
         "'disk/plain/data.bin' was made\n",
         "plain"},
        {{"extract", "archive - 01.exe", "-C", "disk/unpacked"},
         "morvanta-cli: cannot write the temporary file 'disk/unpacked/arc", "unpacked"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        fs::remove_all(at("left"));
        fs::create_directory(at("left"));
        ToolRun r = run_on_full_disk(c.args);
        EXPECT_RUN(r, 1);
        EXPECT_EQ(r.err.compare(0, c.message.size(), c.message), 0) << r.err;
        // Nothing is left on the disk: no output, no temporary file.
        if (c.folder) {
            EXPECT_TRUE(fs::is_empty(at("left") / c.folder));
            fs::remove(at("left") / c.folder);
        }
        EXPECT_TRUE(fs::is_empty(at("left")));
    }

    // A split fills the disk with volumes, fails on the next one and takes
    // them all away again, and the folder it made for them.
    fs::remove_all(at("left"));
    fs::create_directory(at("left"));
    ToolRun split = run_on_full_disk(
        {"split", "data.bin", "-s", "20K", "-o", "disk/v", "--first-dress", "bare", "--next-dress", "bare"});
    EXPECT_RUN(split, 1);
    const std::string start = "morvanta-cli: cannot write 'disk/v/data - 0",
                      end = ".mrv': No space left on device; nothing was written, no volume was made\n";
    EXPECT_EQ(split.err.compare(0, start.size(), start), 0) << split.err;
    EXPECT_TRUE(split.err.size() > end.size() && split.err.compare(split.err.size() - end.size(), end.size(), end) == 0)
        << split.err;
    EXPECT_TRUE(fs::is_empty(at("left")));

    // Over a package on the disk, a split whose volumes do not fit beside
    // the files they replace says so before it writes: the package there
    // still verifies (exit 97 if not).
    write_file(at("small.bin"), pattern(40000, 13));
    write_file(at("other.bin"), pattern(40000, 14));
    ToolRun over = run_by_shell(
        {"unshare", "-rm"},
        "mount -t tmpfs -o size=64k tmpfs disk || exit 99; set -- -s 20K -o disk --first-dress bare --next-dress bare; "
        "\"$0\" split small.bin -q \"$@\" || exit 98; \"$0\" split other.bin --source-name small.bin -f \"$@\"; "
        "code=$?; \"$0\" verify -q 'disk/small - 01.mrv' || exit 97; exit $code",
        {}, "disk");
    EXPECT_RUN(over, 1);
    EXPECT_NE(over.err.find("the files the volumes replace stay until the new package is whole, and 'disk' has room "
                            "for "),
              std::string::npos)
        << over.err;
    EXPECT_NE(over.err.find("; nothing was written: make room, or remove the old volumes first\n"), std::string::npos)
        << over.err;
}

// A split over an earlier package, ended part-way: SIGKILL leaves only
// temporary files (no process can prevent that), which the next run that
// writes into the folder removes; SIGTERM and SIGHUP leave nothing at all;
// either way the earlier package verifies and welds as before.
TEST_F(CliTest, ASplitEndedPartWayLeavesTheEarlierPackage) {
    const Bytes earlier = pattern(48 << 20, 31), later = pattern(48 << 20, 32);
    write_file(at("data.bin"), earlier);
    const std::vector<std::string> split = {"split", "data.bin", "-s", "512K", "--first-dress", "bare",
                                            "--next-dress", "bare", "-f", "-q"};
    ASSERT_EQ(run(split).exit_code, 0);
    write_file(at("data.bin"), later);
    const struct {
        const char *label;
        int signal_number;
    } cases[] = {{"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        for (const std::string &name : test::temporaries_under(work_.string())) fs::remove(at(name));
        pid_t pid = start(split);
        ASSERT_NE(pid, 0);
        // Bounded: the first volume's temporary file appears at once, or the tool has ended.
        bool seen = false;
        for (int i = 0; i < 100000 && !seen; ++i) {
            seen = test::temporaries_under(work_.string()).size() >= 2;
            if (!seen) usleep(100);
        }
        if (seen) kill(pid, c.signal_number);
        ToolRun r = collect(pid);
        ASSERT_TRUE(seen) << r.err;
        if (c.signal_number == SIGKILL) {
            EXPECT_EQ(r.exit_code, -1);
            EXPECT_FALSE(test::temporaries_under(work_.string()).empty());
        } else {
            EXPECT_RUN(r, 3);
            EXPECT_NE(r.err.find("cancelled; nothing was written, no volume was made; the 97 files it would replace "
                                 "are unchanged"),
                      std::string::npos)
                << r.err;
            EXPECT_TRUE(test::temporaries_under(work_.string()).empty());
        }
        EXPECT_RUN(run({"verify", "-q", "data - 01.mrv"}), 0);
        EXPECT_RUN(run({"weld", "data - 01.mrv", "-o", "welded.bin", "-f"}), 0);
        EXPECT_TRUE(read_file(at("welded.bin")) == earlier);
        EXPECT_TRUE(test::temporaries_under(work_.string()).empty());  // the weld took the killed run's away
    }
}

// A split that waits for its source (a pipe whose writer sends nothing more)
// ends at once on SIGTERM, SIGHUP or SIGINT, as a cancel, and leaves nothing.
TEST_F(CliTest, ASplitWaitingForItsSourceEndsAtOnceOnASignal) {
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal_number);
        int feed[2];
        ASSERT_EQ(pipe(feed), 0);
        ASSERT_EQ(write(feed[1], "abc", 3), 3);
        std::vector<std::string> args = {(tool_folder() / "morvanta-cli").string(), "split", "-", "--source-name",
                                         "data.bin", "-o", "out", "--first-dress", "bare", "--next-dress", "bare"};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
        posix_spawn_file_actions_addclose(&actions, feed[1]);
        posix_spawn_file_actions_addopen(&actions, 2, (work_ / ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addchdir_np(&actions, work_.c_str());
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(feed[0]);
        // Bounded: the first volume's temporary file appears, and the tool
        // then sleeps in its read of the pipe.
        bool waiting = false;
        for (int i = 0; i < 100000 && !waiting; ++i) {
            waiting = fs::exists(at("out")) && !test::temporaries_under(at("out").string()).empty();
            if (waiting) {
                std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
                std::string line;
                std::getline(stat, line);
                const size_t end = line.rfind(')');  // the state follows the program's name
                waiting = end != std::string::npos && line.compare(end, 3, ") S") == 0;
            }
            if (!waiting) usleep(100);
        }
        kill(pid, signal_number);
        // It ends while the writer still holds the pipe open (bounded, then the pipe closes).
        int status = 0;
        bool ended = false;
        for (int i = 0; i < 100000 && !ended; ++i) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) usleep(100);
        }
        close(feed[1]);
        if (!ended) waitpid(pid, &status, 0);
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
        Bytes err = read_file(at(".err"));
        EXPECT_EQ(std::string(err.begin(), err.end()), "morvanta-cli: cancelled; nothing was written, no volume was made\n");
        EXPECT_FALSE(fs::exists(at("out")));  // the folder it made goes too
    }
}

// A stored name that weld or extract would refuse is refused by split before
// anything is written, naming --source-name; so is a source without a name
// of its own, and a name the folder cannot hold. No refusal leaves a folder
// the split made.
TEST_F(CliTest, SplitRefusesStoredNamesThatCouldNotBeUsed) {
    write_file(at("data.bin"), pattern(3000, 41));
    const std::string newline = "new\nline.bin", long_name = std::string(251, 'n') + ".bin";  // 255 bytes
    write_file(at(newline), pattern(3000, 42));
    write_file(at(long_name), pattern(3000, 43));
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"split", newline, "-o", "made/deeper"},
         "morvanta-cli: the file name 'new\\x0Aline.bin' to store holds control characters, which weld and extract "
         "refuse; nothing was written: --source-name NAME gives another\n"},
        {{"split", "data.bin", "--source-name", "tab\there.bin", "-o", "made/deeper"},
         "morvanta-cli: the file name 'tab\\x09here.bin' to store holds control characters, which weld and extract "
         "refuse; nothing was written: --source-name NAME gives another\n"},
        {{"split", "/dev/fd/0", "-o", "made/deeper"},
         "morvanta-cli: '/dev/fd/0' has no file name of its own to store in the package; give one with --source-name "
         "NAME\n"},
        {{"split", long_name, "-o", "made/deeper"},
         "morvanta-cli: the name '" + std::string(251, 'n') + " - 01.exe' is longer than the 255 bytes a file name may "
         "have in 'made/deeper'; nothing was written: choose a shorter naming rule or file name\n"},
        {{"split", "data.bin", "-s", "1000", "-o", "made/deeper"},
         "morvanta-cli: the volume size 1000 is too small for these settings: give at least "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args[1]);
        ToolRun r = run(c.args);
        EXPECT_RUN(r, 2);
        EXPECT_EQ(r.err.compare(0, c.message.size(), c.message), 0) << r.err;
        EXPECT_FALSE(fs::exists(at("made")));
    }
    // The tool's own stubs missing (an install without them): bare volumes need none.
    fs::create_directories(at("tool"));
    fs::copy_file(tool_folder() / "morvanta-cli", at("tool/morvanta-cli"));
    ToolRun bare_only = spawn({at("tool/morvanta-cli").string(), "split", "data.bin"}, {});
    EXPECT_RUN(bare_only, 1);
    EXPECT_NE(bare_only.err.find("; without the tool's stubs, '--first-dress bare --next-dress bare' splits into bare "
                                 "volumes\n"),
              std::string::npos)
        << bare_only.err;
    EXPECT_RUN(spawn({at("tool/morvanta-cli").string(), "split", "data.bin", "--first-dress", "bare", "--next-dress",
                      "bare"},
                     {}),
               0);
}

// A --zip package's archive is staged in the folder it is unpacked into, like
// every other temporary file beside its target: a $TMPDIR on a full disk
// does not matter, and nothing is left anywhere.
TEST_F(CliTest, ZipArchiveIsStagedInTheExtractFolder) {
    fs::create_directory(at("disk"));
    fs::create_directory(at("left"));
    if (run_on_full_disk({"--version"}).exit_code != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    const Bytes entry = pattern(300000, 13);
    write_file(at("archive.zip"), test::make_zip({{"big.bin", entry}}));
    ASSERT_EQ(run({"split", "archive.zip", "-s", "100K", "--zip", "-q"}).exit_code, 0);
    EXPECT_RUN(run_on_full_disk({"extract", "archive - 01.exe", "-C", "out"}), 0);
    EXPECT_EQ(read_file(at("out/big.bin")), entry);
    EXPECT_TRUE(fs::is_empty(at("left")));
    EXPECT_TRUE(test::temporaries_under(work_.string()).empty());
}

// A read-only file system, mounted where one can be (as for the full disk):
// every failure there gives the system's own reason.
TEST_F(CliTest, AReadOnlyFileSystemIsNamedAsSuch) {
    fs::create_directory(at("disk"));
    write_file(at("data.bin"), pattern(5000, 15));
    ASSERT_EQ(run({"split", "data.bin", "-q"}).exit_code, 0);
    const std::vector<std::string> cases[] = {
        {"weld", "data - 01.exe", "-o", "disk/sub/out.bin"},
        {"weld", "data - 01.exe", "-o", "disk/out.bin"},
        {"extract", "data - 01.exe", "-C", "disk/sub"},
        {"extract", "data - 01.exe", "-C", "disk"},
    };
    for (const auto &args : cases) {
        SCOPED_TRACE(args[0] + " " + args[3]);
        ToolRun r = run_by_shell({"unshare", "-rm"}, "mount -t tmpfs -o ro tmpfs disk || exit 99; exec \"$0\" \"$@\"",
                                 args, "");
        if (r.exit_code == 99) GTEST_SKIP() << "no file system can be mounted here";
        EXPECT_RUN(r, 1);
        EXPECT_NE(r.err.find(": Read-only file system"), std::string::npos) << r.err;
    }
}

// One cause, one exit code, whichever command meets it; and what the user
// asked for is done as asked: a device named with -o is written to as cat
// writes it, --skip-existing keeps a plain package's file, an empty archive
// unpacks to nothing.
TEST_F(CliTest, OneCauseOneExitCodeAcrossCommands) {
    write_file(at("data.bin"), pattern(50000, 14));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "-q"}).exit_code, 0);
    // A dangling link at a volume's name is a missing volume: an incomplete package.
    const Bytes second = read_file(at("data - 02.exe"));
    fs::remove(at("data - 02.exe"));
    fs::create_symlink("gone.exe", at("data - 02.exe"));
    const std::vector<std::string> commands[] = {{"weld", "-o", "out.bin"}, {"verify"}, {"info"}, {"extract", "-C", "x"}};
    for (const auto &command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> args = {command[0], "data - 01.exe"};
        args.insert(args.end(), command.begin() + 1, command.end());
        ToolRun r = run(args);
        EXPECT_RUN(r, 4);
        EXPECT_NE(r.err.find("data - 02.exe"), std::string::npos) << r.err;
    }
    fs::remove(at("data - 02.exe"));
    write_file(at("data - 02.exe"), second);

    EXPECT_RUN(run({"weld", "data - 01.exe", "-o", "/dev/null"}), 0);

    fs::create_directory(at("kept"));
    write_text(at("kept/data.bin"), "mine");
    ToolRun skipped = run({"extract", "data - 01.exe", "-C", "kept", "--skip-existing"});
    EXPECT_RUN(skipped, 0);
    EXPECT_NE(skipped.err.find("'kept/data.bin' exists and was kept (--skip-existing)"), std::string::npos)
        << skipped.err;
    EXPECT_EQ(read_file(at("kept/data.bin")), Bytes({'m', 'i', 'n', 'e'}));

    write_file(at("empty.zip"), test::make_zip({}));
    ASSERT_EQ(run({"split", "empty.zip", "--zip", "-q"}).exit_code, 0);
    EXPECT_RUN(run({"extract", "empty - 01.exe", "-C", "nothing"}), 0);
    EXPECT_TRUE(fs::is_empty(at("nothing")));
}

// File names are bytes: Latin-1 (no valid UTF-8), UTF-8, spaces and leading
// dashes survive split, weld and extract unchanged: the name stored in the
// header, the volume names made from it, the welded and extracted files, and
// the entries of a ZIP package. After "--" no name is taken for an option.
TEST_F(CliTest, FileNamesInAnyEncodingSurviveEveryCommand) {
    struct Case {
        const char *name, *base;  // the base is the name without its extension
    } cases[] = {
        {"caf\xE9 na\xEFve.bin", "caf\xE9 na\xEFve"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.bin", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        {"  two  spaces .txt", "  two  spaces "},
        {"-dash.bin", "-dash"},
        {"--help", "--help"},
        {"-\xFF\xFE odd", "-\xFF\xFE odd"},
    };
    std::vector<test::ZipEntry> entries;
    uint32_t seed = 20;
    for (const Case &c : cases) {
        SCOPED_TRACE(printable_name(c.name));
        const Bytes source = pattern(50000, ++seed);
        entries.push_back({c.name, source});
        write_file(at(c.name), source);
        const std::string base = c.base;
        const std::vector<std::string> expected = {base + " - 01.exe", base + " - 02.exe", base + " - 03.exe"};

        EXPECT_RUN(run({"split", "-s", "20K", "--", c.name}), 0);
        EXPECT_EQ(volumes(base + " - "), expected);
        ToolRun info = run({"info", "--", expected[0]});
        EXPECT_RUN(info, 0);
        EXPECT_NE(info.out.find("Source file:    " + std::string(c.name) + "\n"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("      3  " + expected[2] + "\n"), std::string::npos) << info.out;
        EXPECT_RUN(run({"verify", "-q", "--", expected[0]}), 0);

        EXPECT_RUN(run({"weld", "-o", "welded/", "--", expected[0]}), 0);
        EXPECT_EQ(read_file(at("welded") / c.name), source);
        EXPECT_RUN(run({"extract", "-C", "extracted", "--", expected[0]}), 0);
        EXPECT_EQ(read_file(at("extracted") / c.name), source);
        for (const std::string &volume : expected) fs::remove(at(volume));
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(at("welded")), fs::directory_iterator()), long(std::size(cases)));

    // The same names as the entries of a ZIP package.
    write_file(at("names.zip"), test::make_zip(entries));
    ASSERT_EQ(run({"split", "names.zip", "--zip", "-s", "100K"}).exit_code, 0);
    EXPECT_RUN(run({"extract", "names - 01.exe", "-C", "unpacked"}), 0);
    for (const test::ZipEntry &e : entries)
        EXPECT_EQ(read_file(at("unpacked") / e.name), e.bytes) << printable_name(e.name);

    // Before "--" a name that starts with '-' is an unknown option, and nothing is written.
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {"split", "-dash.bin"}, {"weld", "-dash - 01.exe"}, {"extract", "-dash - 01.exe"}}) {
        ToolRun r = run(args);
        EXPECT_RUN(r, 2);
        EXPECT_NE(r.err.find("unknown option '-d' in '" + args[1] +
                             "' (a file name that starts with '-' goes after '--')"),
                  std::string::npos)
            << r.err;
    }
    EXPECT_TRUE(volumes("-dash - ").empty());

    // A control character is no part of a name the tool makes from a package:
    // weld and extract refuse it, show it as \xNN, and create nothing.
    // split refuses to store such a name; the split engine itself writes it,
    // as another program might.
    write_file(at("a\x1b[2Jb.bin"), pattern(100, 1));
    EXPECT_RUN(run({"split", "--", "a\x1b[2Jb.bin"}), 2);
    PackageSettings settings = default_settings((tool_folder() / "").string());
    settings.sourceFile = at("a\x1b[2Jb.bin").string();
    settings.outputFolder = work_.string();
    settings.headpieceFilename = (tool_folder() / "Headpiece.stu").string();
    settings.tailpieceFilename = (tool_folder() / "Tailpiece.stu").string();
    const Bytes picture = pattern(5174, 1);
    ByteBlock header = build_package_header(header_fields_for(settings, picture, picture));
    SplitInput input;
    input.settings = &settings;
    input.header = header.data;
    input.header_size = header.size;
    ASSERT_EQ(split_package(input).result, SplitResult::Done);
    block_free(&header);
    struct Refusal {
        std::vector<std::string> args;
        int exit_code;
    } refusals[] = {{{"weld", "-o", "w/", "a\x1b[2Jb - 01.exe"}, 4}, {{"extract", "-C", "x", "a\x1b[2Jb - 01.exe"}, 4}};
    for (const Refusal &c : refusals) {
        ToolRun r = run(c.args);
        EXPECT_RUN(r, c.exit_code);
        EXPECT_NE(r.err.find("the file name stored in the package, 'a\\x1B[2Jb.bin', is not a plain file name"),
                  std::string::npos)
            << c.args[0] << ": " << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(at("x")));
    EXPECT_TRUE(!fs::exists(at("w")) || fs::is_empty(at("w")));
}

TEST_F(CliTest, HelpForTheToolAndEachCommand) {
    for (const char *command : {"split", "weld", "extract", "info", "verify", "repair", "recover-create"}) {
        ToolRun help = run({command, "--help"});
        EXPECT_RUN(help, 0);
        EXPECT_NE(help.out.find(std::string("Usage: morvanta-cli ") + command), std::string::npos) << help.out;
        EXPECT_NE(help.out.find("4  not a package"), std::string::npos);
    }
    ToolRun split = run({"help", "split"});
    EXPECT_NE(split.out.find("floppy-1.44     1457664 bytes"), std::string::npos) << split.out;
    EXPECT_NE(split.out.find("fat32        4294967295 bytes"), std::string::npos) << split.out;
    EXPECT_RUN(run({"--help"}), 0);
}

// Any volume names its package: every command that reads one starts from the
// first volume whose chain of names leads to it, and says so; two packages
// that both lead to it are refused, naming both.
TEST_F(CliTest, AnyVolumeStartsEveryCommand) {
    write_file(at("data.bin"), pattern(100000, 9));
    ASSERT_EQ(run({"split", "data.bin", "-s", "20K", "--next-dress", "bare"}).exit_code, 0);
    ASSERT_GE(volumes("data - ").size(), 5u);
    const std::string taken = "'data - 03.mrv' is volume 3 of its package; starting from its first volume 'data - 01.exe'";
    const std::vector<std::vector<std::string>> commands = {
        {"info", "data - 03.mrv"},
        {"verify", "data - 03.mrv"},
        {"recover-create", "data - 03.mrv", "--recovery", "10"},
        {"repair", "data - 03.mrv"},
        {"weld", "-o", "welded.bin", "data - 03.mrv"},
        {"extract", "-C", "x", "data - 03.mrv"},
    };
    for (const std::vector<std::string> &args : commands) {
        ToolRun r = run(args);
        EXPECT_RUN(r, 0);
        EXPECT_NE(r.err.find(taken), std::string::npos) << args[0] << ": " << r.err;
    }
    EXPECT_EQ(read_file(at("welded.bin")), pattern(100000, 9));
    EXPECT_EQ(read_file(at("x") / "data.bin"), pattern(100000, 9));

    // The first volume itself is taken as it is, without a word.
    ToolRun first = run({"verify", "data - 01.exe"});
    EXPECT_RUN(first, 0);
    EXPECT_EQ(first.err.find("starting from"), std::string::npos) << first.err;

    // A second first volume leading to the same volumes: which one is meant the tool cannot tell.
    fs::copy_file(at("data - 01.exe"), at("data - 01 copy.exe"));
    for (const char *command : {"info", "verify", "weld"}) {
        ToolRun two = run({command, "data - 04.mrv"});
        EXPECT_RUN(two, 2);
        EXPECT_NE(two.err.find("'data - 04.mrv' is not a first volume, and the volumes of two packages lead to it: "
                               "'data - 01 copy.exe' and 'data - 01.exe'"),
                  std::string::npos)
            << command << ": " << two.err;
        EXPECT_EQ(two.out, "");
    }

    // Without its first volume a volume is what it was: not the first.
    fs::remove(at("data - 01 copy.exe"));
    fs::remove(at("data - 01.exe"));
    ToolRun orphan = run({"info", "data - 03.mrv"});
    EXPECT_RUN(orphan, 4);
    EXPECT_NE(orphan.err.find("is not the first volume of a package"), std::string::npos) << orphan.err;
}

// --json: one document on standard output, read back by Python's json module;
// the exit codes are those of the commands without it.
TEST_F(CliTest, JsonDocumentsReadByAParser) {
    const std::string source = "caf\xe9 data.bin";  // a name that is not UTF-8
    write_file(at(source), pattern(50000, 5));
    ToolRun split = run({"split", source, "-s", "20K", "--next-dress", "bare", "--recovery", "10", "--json"});
    ASSERT_EQ(split.exit_code, 0) << split.err;
    write_text(at("split.json"), split.out);
    ToolRun info = run({"info", "--json", "caf\xe9 data - 02.mrv"});
    EXPECT_RUN(info, 0);
    write_text(at("info.json"), info.out);
    ToolRun good = run({"verify", "--json", "caf\xe9 data - 01.exe"});
    EXPECT_RUN(good, 0);
    write_text(at("good.json"), good.out);
    Bytes second = read_file(at("caf\xe9 data - 02.mrv"));
    second[100] ^= 1;
    write_file(at("caf\xe9 data - 02.mrv"), second);
    ToolRun bad = run({"verify", "--json", "caf\xe9 data - 01.exe"});
    EXPECT_RUN(bad, 4);
    write_text(at("bad.json"), bad.out);

    struct Case {
        const char *document, *expression, *expected;
    };
    const Case cases[] = {
        {"split.json", "[(v['number'], v['path'], v['size'] == os.path.getsize(v['path'])) for v in d['volumes']]",
         "[(1, './caf\\udce9 data - 01.exe', True), (2, './caf\\udce9 data - 02.mrv', True), "
         "(3, './caf\\udce9 data - 03.mrv', True)]"},
        {"split.json", "sorted((r['path'], r['size'] == os.path.getsize(r['path'])) for r in d['recovery_files'])",
         "[('./caf\\udce9 data - 01.exe.par2', True), ('./caf\\udce9 data - 01.exe.vol00+02.par2', True)]"},
        {"split.json", "d['source_file'].encode('utf-8', 'surrogateescape')", "b'caf\\xe9 data.bin'"},
        {"info.json", "(d['first_volume'], d['given'], d['dress'], d['volume_count'], d['encrypted'], d['complete'])",
         "('caf\\udce9 data - 01.exe', 'caf\\udce9 data - 02.mrv', 'executable', 3, False, True)"},
        {"info.json", "(d['source_file'], d['auto_extract'], d['picture_size'], d['mask_size'])",
         "('caf\\udce9 data.bin', False, 5174, 5174)"},
        {"info.json", "[(v['number'], v['verdict'], v['size'] == os.path.getsize(v['path'])) for v in d['volumes']]",
         "[(1, 'found', True), (2, 'found', True), (3, 'found', True)]"},
        {"good.json", "(d['good'], d['recovery'], [v['verdict'] for v in d['volumes']])",
         "(True, {'state': 'matches', 'repairable': False}, ['ok', 'ok', 'ok'])"},
        {"bad.json", "(d['good'], d['recovery'], [v['verdict'] for v in d['volumes']], d['volumes_reached'])",
         "(False, {'state': 'differs', 'repairable': True}, ['ok', 'damaged', 'ok'], 3)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.document) + ": " + c.expression);
        ToolRun parsed = spawn({"python3", "-c",
                                "import json, os, sys\n"
                                "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                                "print(ascii(eval(sys.argv[2])))",
                                c.document, c.expression},
                               {});
        EXPECT_EQ(parsed.exit_code, 0) << parsed.err;
        EXPECT_EQ(parsed.out, std::string(c.expected) + "\n");
    }
}

}  // namespace
}  // namespace morvanta

#endif  // MORVANTA_CLI_PROGRAM
