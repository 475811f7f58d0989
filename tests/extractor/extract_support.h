// Fixtures of the extraction engine tests: a package split by the split
// engine with an executable first volume, the extractor's state loaded from
// it as the window loads it, a host that answers from a script, and ZIP
// archives made by hand (stored entries), hostile ones included.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "extractor/extract_engine.h"
#include "extractor/extractor_setup.h"
#include "package/paths.h"
#include "package/system_folders.h"
#include "tests/splitter/split_support.h"
#include "tests/support/zip_builder.h"
#include "tests/welder/weld_support.h"

namespace morvanta {
namespace test {

// Records what the engine asks and reports; answers from a script.
struct ExtractHost {
    std::vector<Question> confirms;          // the OK/Cancel questions asked
    std::vector<std::string> confirm_files;  // the file each of them is about
    std::vector<Question> retries;           // the Retry/Cancel questions asked
    std::vector<std::string> retry_files;    // the volume each of them is about
    std::vector<std::string> overwrites;     // file names asked about
    std::vector<std::string> statuses;       // the entries named by the status line
    bool confirm_answer = false;
    std::vector<OverwriteChoice> overwrite_answers;  // when they run out: Cancel
    std::function<bool()> on_retry;                  // null: Cancel
    uint32_t range = 0, position = 0;
    std::vector<uint32_t> positions;
    int cancel_at = 0;  // cancels from the cancel_at-th cancel test on; 0: never
    int cancel_tests = 0;

    Host host() {
        Host h;
        h.context = this;
        h.cancel_requested = [](void *c) {
            auto *self = static_cast<ExtractHost *>(c);
            ++self->cancel_tests;
            return self->cancel_at > 0 && self->cancel_tests >= self->cancel_at;
        };
        h.set_progress_range = [](void *c, uint32_t total) { static_cast<ExtractHost *>(c)->range = total; };
        h.set_progress = [](void *c, uint32_t done) {
            auto *self = static_cast<ExtractHost *>(c);
            self->position = done;
            self->positions.push_back(done);
        };
        h.set_status = [](void *c, Activity, const char *subject) {
            static_cast<ExtractHost *>(c)->statuses.push_back(subject);
        };
        h.confirm = [](void *c, Question question, const char *file_name) {
            auto *self = static_cast<ExtractHost *>(c);
            self->confirms.push_back(question);
            self->confirm_files.push_back(file_name);
            return self->confirm_answer;
        };
        h.retry = [](void *c, Question question, const char *volume_name) {
            auto *self = static_cast<ExtractHost *>(c);
            self->retries.push_back(question);
            self->retry_files.push_back(volume_name);
            return self->on_retry ? self->on_retry() : false;
        };
        h.ask_overwrite = [](void *c, const char *name, bool) {
            auto *self = static_cast<ExtractHost *>(c);
            size_t asked = self->overwrites.size();
            self->overwrites.push_back(name);
            return asked < self->overwrite_answers.size() ? self->overwrite_answers[asked] : OverwriteChoice::Cancel;
        };
        return h;
    }
};

// A package split by the split engine, with the extractor ahead of its first
// volume, and the extractor's state read from that volume as the window
// reads it. The extract folder is "extracted", the temporary folder "temp".
class Extraction {
public:
    // source_name "archive.zip" with zip true makes a package to unpack.
    void split(const Bytes &source, const char *source_name = "data.bin", bool zip = false,
               const char *password = nullptr, uint32_t max_volume_size = 20000) {
        fixture.settings.sourceFile = fixture.folder.file(source_name);
        fixture.source = source;
        write_bytes(fixture.settings.sourceFile, source);
        if (headpiece_size) write_bytes(fixture.settings.headpieceFilename, pattern(headpiece_size, 11));
        fixture.dress(StubMode::Executable, next_dress);
        fixture.settings.maxVolumeSize = max_volume_size;
        fixture.settings.extractZip = zip ? 1 : 0;
        fixture.settings.encrypt = password ? 1 : 0;
        fixture.settings.password = password ? password : "";
        made = fixture.split();
        ASSERT_EQ(made.result, SplitResult::Done) << split_result_message(made);
        temporary = fixture.folder.file("temp");
        std::filesystem::create_directory(temporary);
        load();
    }

    // Reads the first volume anew, as the loading dialog does before every extraction.
    void load() {
        free_extractor_texts(&texts);
        texts = ExtractorTexts();
        release_own_file(&state);
        std::string folder = fixture.out + kPathSeparator;
        std::snprintf(state.own_folder, sizeof state.own_folder, "%s", folder.c_str());
        std::snprintf(state.own_file_name, sizeof state.own_file_name, "%s", made.first_volume_name.c_str());
        Host h = script.host();
        ASSERT_TRUE(load_own_file(&state, &h));
        fill_system_folders(&texts.values, "C:\\Windows\\System32", "C:\\Windows", temporary.c_str(), nullptr);
        ASSERT_EQ(read_own_package(&state, &texts), SetupResult::Ok);
        std::snprintf(state.temporary_folder, sizeof state.temporary_folder, "%s", temporary.c_str());
        set_extract_folder(fixture.folder.file("extracted"));
        if (fixture.settings.encrypt) set_password(&state, fixture.settings.password.c_str());
    }

    void set_extract_folder(const std::string &folder) {
        std::snprintf(state.extract_folder, sizeof state.extract_folder, "%s", folder.c_str());
    }
    std::string extracted(const std::string &name) const { return join_path(fixture.folder.file("extracted"), name); }
    // The path of the volume whose name holds `mark` ("02" for the second).
    std::string volume_with(const std::string &mark) const {
        for (const std::string &name : fixture.output_files())
            if (name != made.first_volume_name && name.find(mark) != std::string::npos) return fixture.out_file(name);
        return std::string();
    }

    ExtractResult extract() {
        Host h = script.host();
        return extract_package(&state, &h);
    }
    bool temporary_empty() const { return std::filesystem::is_empty(temporary); }

    ~Extraction() {
        free_extractor_texts(&texts);
        free_extractor_state(&state);
    }

    // Set before split: how the next volumes are dressed, and a Headpiece of
    // another size (0: the fixture's).
    StubMode next_dress = StubMode::Executable;
    size_t headpiece_size = 0;

    SplitFixture fixture;
    SplitOutcome made;
    ExtractorState state;
    ExtractorTexts texts;
    ExtractHost script;
    std::string temporary;
};

}  // namespace test
}  // namespace morvanta
