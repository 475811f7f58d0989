// Fixtures of the weld engine tests: a temporary folder, a host that records
// the questions it is asked and answers them from a script, and packages
// written to disk volume by volume.
#pragma once

#include <algorithm>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "package/host.h"
#include "package/volume_format.h"
#include "platform/path_join.h"
#include "tests/package/volume_builder.h"
#include "tests/support/temp_folder.h"

namespace morvanta {
namespace test {

inline bool exists(const std::string &path) { return std::filesystem::exists(path); }

// A question the engine asked, and the file it was about.
struct Asked {
    Question question;
    std::string file_name;
};

// A host that records every question and answers from a script.
struct RecordingHost {
    std::vector<Asked> questions;
    bool confirm_answer = false;
    uint32_t progress = 0;
    int progress_calls = 0;
    std::atomic<int> *cancel_at_progress = nullptr;  // set on the first progress report
    void (*at_progress)() = nullptr;                  // called on every progress report

    Host host() {
        Host h;
        h.context = this;
        h.set_progress = [](void *c, uint32_t done) {
            auto *self = static_cast<RecordingHost *>(c);
            self->progress = done;
            ++self->progress_calls;
            if (self->cancel_at_progress) self->cancel_at_progress->store(1);
            if (self->at_progress) self->at_progress();
        };
        h.confirm = [](void *c, Question question, const char *file_name) {
            auto *self = static_cast<RecordingHost *>(c);
            self->questions.push_back({question, file_name});
            return self->confirm_answer;
        };
        return h;
    }
};

// A package laid out on disk: each volume's chunk length, dress and name.
struct PackagePlan {
    Bytes source;
    std::string source_name = "report.doc";
    std::vector<uint32_t> chunks;  // chunk length of each volume; empty: one volume
    Bytes first_stub;              // empty: a bare first volume (short header)
    Bytes next_stub;               // empty: bare next volumes
    std::string next_message = "Please run the first volume of the package!";
    const char *password = nullptr;
    int64_t stored_count = -1;        // the header's volume count; -1: the number of volumes
    std::vector<std::string> names;   // empty: "pack - 01.mrv", "pack - 02.mrv", ...
    std::string extract_path = "*p\\Tools";
    Bytes leftside = pattern(5174, 7);
};

inline std::string volume_name(const PackagePlan &plan, size_t index) {
    if (index < plan.names.size()) return plan.names[index];
    char name[32];
    std::snprintf(name, sizeof name, "pack - %02u.mrv", unsigned(index + 1));
    return name;
}

// The volumes' bytes, in order, each chunk as the plan says.
inline std::vector<Bytes> compose_volumes(const PackagePlan &plan, const std::vector<uint32_t> &chunks,
                                          const std::string &next_message) {
    std::vector<Bytes> volumes;
    size_t at = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
        VolumeParts parts;
        parts.chunk.assign(plan.source.begin() + long(at), plan.source.begin() + long(at + chunks[i]));
        at += chunks[i];
        parts.password = plan.password;
        if (i + 1 < chunks.size()) parts.next_name = volume_name(plan, i + 1);
        if (i == 0) {
            parts.stub = plan.first_stub;
            HeaderFields fields;
            fields.source_file_name = plan.source_name.c_str();
            fields.package_name = "A package";
            fields.default_extract_path = plan.extract_path.c_str();
            fields.window_caption_text = "Extractor";
            fields.description_text = "Extracting *n";
            fields.about_box_text = "About";
            fields.leftside_image = plan.leftside.data();
            fields.leftside_image_size = uint32_t(plan.leftside.size());
            fields.leftside_mask = plan.leftside.data();
            fields.leftside_mask_size = uint32_t(plan.leftside.size());
            uint32_t count = plan.stored_count < 0 ? uint32_t(chunks.size()) : uint32_t(plan.stored_count);
            volumes.push_back(compose_first_volume(parts, fields, count));
        } else {
            parts.stub = plan.next_stub;
            volumes.push_back(compose_next_volume(parts, next_message));
        }
    }
    return volumes;
}

// The volumes' bytes, in order, laid out as the splitter makes them: every
// volume but the last as long as the first. Stubbed next volumes get there
// by a longer message, keeping the planned chunks; bare ones by chunks of
// the length that gives (the last takes the rest of the source). A plan
// that cannot be laid out so keeps its chunks as they are. The chunks'
// lengths go to *laid when asked for.
inline std::vector<Bytes> compose_package(const PackagePlan &plan, std::vector<uint32_t> *laid = nullptr) {
    std::vector<uint32_t> chunks = plan.chunks;
    if (chunks.empty()) chunks.push_back(uint32_t(plan.source.size()));
    if (laid) *laid = chunks;
    std::vector<Bytes> volumes = compose_volumes(plan, chunks, plan.next_message);
    if (volumes.size() < 2) return volumes;
    const size_t first = volumes[0].size();
    size_t longest = first;
    for (size_t i = 1; i + 1 < volumes.size(); ++i) longest = std::max(longest, volumes[i].size());
    if (!plan.next_stub.empty() && longest <= first) {
        // The longest next volume grows by its message; all middle ones then get the same.
        std::vector<Bytes> laid;
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (i == 0 || i + 1 == volumes.size()) {
                laid.push_back(volumes[i]);
                continue;
            }
            std::string message = plan.next_message + std::string(first - volumes[i].size(), ' ');
            laid.push_back(compose_volumes(plan, chunks, message)[i]);
        }
        return laid;
    }
    // Bare next volumes: one length T for all but the last, kept at the
    // planned first volume's where the source allows, chunk = T - overhead.
    const size_t n = volumes.size();
    std::vector<uint64_t> overhead(n);
    uint64_t all = 0, max_overhead = 0;
    for (size_t i = 0; i < n; ++i) {
        overhead[i] = volumes[i].size() - chunks[i];
        all += overhead[i];
        if (i + 1 < n) max_overhead = std::max(max_overhead, overhead[i]);
    }
    const uint64_t source = plan.source.size();
    const uint64_t lo = std::max(max_overhead, (source + all + n - 1) / n);
    const uint64_t hi = (source + all - overhead[n - 1]) / (n - 1);
    if (lo > hi) return volumes;
    const uint64_t length = std::min(std::max(uint64_t(first), lo), hi);
    std::vector<uint32_t> laid_chunks(n);
    uint64_t used = 0;
    for (size_t i = 0; i + 1 < n; ++i) used += laid_chunks[i] = uint32_t(length - overhead[i]);
    laid_chunks[n - 1] = uint32_t(source - used);
    if (laid) *laid = laid_chunks;
    return compose_volumes(plan, laid_chunks, plan.next_message);
}

// Writes the package into folder; returns the first volume's path.
inline std::string write_package(const TempFolder &folder, const PackagePlan &plan) {
    std::vector<Bytes> volumes = compose_package(plan);
    for (size_t i = 0; i < volumes.size(); ++i) write_bytes(folder.file(volume_name(plan, i)), volumes[i]);
    return folder.file(volume_name(plan, 0));
}

}  // namespace test
}  // namespace morvanta
