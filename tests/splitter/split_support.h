// Fixtures of the split engine tests: a temporary folder with a source file
// and stub files, a host that answers from a script, and a file layer that
// fails on purpose.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "package/host.h"
#include "platform/file.h"
#include "platform/path_join.h"
#include "splitter/settings_model.h"
#include "splitter/split_engine.h"
#include "splitter/split_words.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {

// Answers the existing-file question from a script and records what the
// engine asked and reported. Cancels from the cancel_at-th cancel test on.
struct ScriptedHost {
    struct Question {
        std::string name;
        bool skip_offered;
    };
    std::vector<OverwriteChoice> answers;  // when they run out: Cancel
    std::vector<Question> questions;
    std::vector<Activity> statuses;  // what the status line told, in order
    std::vector<std::string> status_subjects;  // the file each status names
    int cancel_at = 0;  // 0: never
    int cancel_tests = 0;
    uint32_t range = 0, position = 0;

    Host host() {
        Host h;
        h.context = this;
        h.cancel_requested = [](void *c) {
            auto *self = static_cast<ScriptedHost *>(c);
            ++self->cancel_tests;
            return self->cancel_at > 0 && self->cancel_tests >= self->cancel_at;
        };
        h.set_progress_range = [](void *c, uint32_t total) { static_cast<ScriptedHost *>(c)->range = total; };
        h.set_progress = [](void *c, uint32_t done) { static_cast<ScriptedHost *>(c)->position = done; };
        h.set_status = [](void *c, Activity activity, const char *subject) {
            static_cast<ScriptedHost *>(c)->statuses.push_back(activity);
            static_cast<ScriptedHost *>(c)->status_subjects.push_back(subject);
        };
        h.ask_overwrite = [](void *c, const char *name, bool skip_offered) {
            auto *self = static_cast<ScriptedHost *>(c);
            size_t asked = self->questions.size();
            self->questions.push_back({name, skip_offered});
            return asked < self->answers.size() ? self->answers[asked] : OverwriteChoice::Cancel;
        };
        return h;
    }
};

// A source file, the four stub files and settings that split it into "out".
class SplitFixture {
public:
    SplitFixture() {
        out = folder.file("out");
        std::filesystem::create_directory(out);
        settings = default_settings(folder.path() + kPathSeparator);
        settings.sourceFile = folder.file("report.txt");
        settings.outputFolder = out;
        settings.packageName = "Annual";
        settings.headpieceFilename = folder.file("Headpiece.stu");
        settings.tailpieceFilename = folder.file("Tailpiece.stu");
        settings.firstCusStubFilename = folder.file("first.zip");
        settings.nextCusStubFilename = folder.file("next.zip");
        write_bytes(settings.headpieceFilename, pattern(3000, 11));
        write_bytes(settings.tailpieceFilename, pattern(1500, 12));
        write_bytes(settings.firstCusStubFilename, pattern(200, 13));
        write_bytes(settings.nextCusStubFilename, pattern(150, 14));
        set_source(10000);
    }
    ~SplitFixture() { block_free(&header); }

    void set_source(size_t size) {
        source = pattern(size, unsigned(size) + 1);
        write_bytes(settings.sourceFile, source);
    }

    // How each volume kind is dressed, as the main window sets the fields.
    void dress(StubMode first, StubMode next) {
        settings.headpieceFilename = first == StubMode::None         ? ""
                                     : first == StubMode::Executable ? folder.file("Headpiece.stu")
                                                                     : settings.firstCusStubFilename;
        settings.tailpieceFilename = next == StubMode::None         ? ""
                                     : next == StubMode::Executable ? folder.file("Tailpiece.stu")
                                                                    : settings.nextCusStubFilename;
    }
    Bytes stub_bytes(const std::string &path) const { return path.empty() ? Bytes() : load_bytes(path); }

    // The header fields as the main window fills them from the settings.
    HeaderFields header_fields() const { return header_fields_for(settings, picture, picture); }

    SplitOutcome split(const FileOps *files = nullptr, void *(*allocate)(size_t) = nullptr) {
        block_free(&header);
        header = build_package_header(header_fields());
        host_table = script.host();
        SplitInput input;
        input.settings = &settings;
        input.header = header.data;
        input.header_size = header.size;
        input.files = files;
        input.host = &host_table;
        input.allocate = allocate;
        return split_package(input);
    }

    // Empties the output folder, for a test that splits again.
    void clear_output() {
        std::filesystem::remove_all(out);
        std::filesystem::create_directory(out);
    }

    std::vector<std::string> output_files() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(out)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string out_file(const std::string &name) const { return join_path(out, name); }

    TempFolder folder;
    std::string out;
    PackageSettings settings;
    Bytes source;
    Bytes picture = pattern(5174, 21);
    ByteBlock header;
    ScriptedHost script;
    Host host_table;
};

}  // namespace test
}  // namespace morvanta
