// The table of operations through which an engine reaches whoever runs it: a
// work dialog on Windows, a terminal in the command-line tool, scripted answers
// in tests. Any operation left null does nothing (or answers "go on").
#pragma once

#include <cstdint>

namespace morvanta {

// Answer of the existing-file question.
enum class OverwriteChoice { Yes = 0, YesToAll = 1, Skip = 2, Cancel = 3 };

// What an engine asks about a file; each front end words the question.
enum class Question {
    ReplaceFile,       // the output file exists: may it be replaced? (confirm)
    InsertNextVolume,  // the volume cannot be opened: the next floppy disk? (retry)
};

// What an engine is doing, for the status line; each front end words it.
enum class Activity {
    MakingVolume,    // the split writes the volume named
    UnpackingEntry,  // the extraction unpacks the archive entry named
};

enum class BoxIcon { Error, Warning, Information, Question };
enum class BoxModality { Task, System };

struct Host {
    void *context = nullptr;

    bool (*cancel_requested)(void *context) = nullptr;
    void (*set_progress_range)(void *context, uint32_t total) = nullptr;
    void (*set_progress)(void *context, uint32_t done) = nullptr;
    // The status line: what is done to subject, the file it names (the
    // volume being made, the entry being unpacked).
    void (*set_status)(void *context, Activity activity, const char *subject) = nullptr;

    // The existing-file dialog; skip_offered enables its Skip button.
    OverwriteChoice (*ask_overwrite)(void *context, const char *file_name, bool skip_offered) = nullptr;
    // An OK/Cancel question with Cancel as the default about the file
    // file_name (a name in the output's folder); true for OK.
    bool (*confirm)(void *context, Question question, const char *file_name) = nullptr;
    // A warning with Retry and Cancel about the volume volume_name; true for Retry.
    bool (*retry)(void *context, Question question, const char *volume_name) = nullptr;
    void (*show_message)(void *context, const char *caption, const char *text, BoxIcon icon,
                         BoxModality modality) = nullptr;
    // Shows an error box and ends the process with exit code -1; never
    // returns. A null text ends it without a box. The engines never call it:
    // they hand a fatal condition back as a result; a front end's own code
    // does (host_fatal, platform/host_fatal.h).
    void (*fatal)(void *context, const char *caption, const char *text) = nullptr;
};

// Null-safe calls into a host; a null host is allowed too.
bool host_cancel_requested(const Host *host);
void host_set_progress_range(const Host *host, uint32_t total);
void host_set_progress(const Host *host, uint32_t done);
void host_set_status(const Host *host, Activity activity, const char *subject);
OverwriteChoice host_ask_overwrite(const Host *host, const char *file_name, bool skip_offered);
bool host_confirm(const Host *host, Question question, const char *file_name);
bool host_retry(const Host *host, Question question, const char *volume_name);
void host_show_message(const Host *host, const char *caption, const char *text, BoxIcon icon,
                       BoxModality modality);

}  // namespace morvanta
