// Tailpiece, run by mistake as a next volume, shows the message stored after
// the data-block magic in its own file.
#include <gtest/gtest.h>

#include "gui/gui_driver.h"
#include "package/volume_format.h"

namespace {

// Lays out stub, magic, message, terminator and filler in that order. The NUL pushed after the
// message ends it; without it "chunk bytes" would run on into the shown text. An empty message
// leaves that NUL directly behind the magic.
std::string next_volume_with_message(const std::string &stub, const std::string &message) {
    uint8_t magic[morvanta::kMagicLength];
    morvanta::form_magic(magic);
    std::string volume = stub + std::string(reinterpret_cast<char *>(magic), sizeof magic) + message;
    volume.push_back('\0');
    return volume + "chunk bytes" + std::string(2, '\0');
}

}  // namespace

TEST(Tailpiece, ShowsTheMessageOfItsVolume) {
    std::string stub;
    ASSERT_TRUE(gui::read_file(gui::dist_path("Tailpiece.stu"), &stub));
    const std::string folder = gui::fresh_temp_folder("tailpiece");
    const struct {
        const char *message, *shown;
    } cases[] = {
        {"Please run volume 1 of \"Annual\"!", "Please run volume 1 of \"Annual\"!"},
        {"", "Please run the first volume of the package!"},  // a bare message falls back
    };
    for (const auto &c : cases) {
        const std::string path = folder + "\\report - 02.exe";
        ASSERT_TRUE(gui::write_file(path, next_volume_with_message(stub, c.message)));
        gui::Program program = gui::start_program(path);
        ASSERT_TRUE(program.process);
        std::string text;
        EXPECT_TRUE(gui::answer_message_box(program.pid, "Morvanta", IDOK, &text));
        EXPECT_EQ(text, c.shown);
        // The box must be answered first, since the program waits in it. Waiting for the exit also
        // frees the path: each case writes the same file, and Windows refuses writes to a running
        // program's image.
        EXPECT_EQ(gui::wait_exit(program), 0);
    }
}
