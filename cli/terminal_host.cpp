/*
 * Connects an engine's Host callbacks to a TerminalHost, which travels as their context pointer.
 * Progress calls end in progress_start or progress_update, which decide when draw rewrites the
 * line on standard error. Questions and errors clear that line first. A callback that refuses a
 * file leaves the cause in refused_file, kept_file or declined, for the command to report
 * afterwards.
 */
#include "cli/terminal_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/console.h"
#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/printable_text.h"
#include "cli/progress_format.h"
#include "platform/path_join.h"

namespace morvanta {
namespace {

// The host initialised last. It is never reset here, so that host must outlive later print_error
// calls. Null before the first one, which progress_clear accepts.
TerminalHost *g_active = nullptr;  // whose progress line print_error() clears

const auto kRedrawInterval = std::chrono::milliseconds(100);

double seconds_since(std::chrono::steady_clock::time_point then) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - then).count();
}

void draw(TerminalHost *t) {
    if (!t->show_progress || interrupted()) return;  // the line stays as it was at Ctrl-C
    size_t width = terminal_width();
    if (width > 1) --width;  // the last column would wrap on some terminals
    std::string line = format_progress_line(printable(t->label), t->done, t->total, seconds_since(t->start_time), width);
    // Spaces cover what a longer earlier line left behind: after 60 columns, a line of 52 gets 8
    // of them.
    std::string padding = t->drawn_width > line.size() ? std::string(t->drawn_width - line.size(), ' ') : "";
    std::fprintf(stderr, "\r%s%s", line.c_str(), padding.c_str());
    std::fflush(stderr);
    t->drawn_width = line.size();
    t->last_draw = std::chrono::steady_clock::now();
}

bool cancel_requested(void *) { return interrupted(); }

void set_progress_range(void *context, uint32_t total) { progress_start(static_cast<TerminalHost *>(context), total); }

void set_progress(void *context, uint32_t done) {
    TerminalHost *t = static_cast<TerminalHost *>(context);
    // With engine_progress off, the engine's counts are dropped and the command supplies its own;
    // set_status still changes the label.
    if (t->engine_progress) progress_update(t, done, t->label);
}

// The progress line is labelled with the file being written alone.
void set_status(void *context, Activity, const char *subject) {
    TerminalHost *t = static_cast<TerminalHost *>(context);
    progress_update(t, t->done, subject ? subject : "");
}

// A line that cannot be read comes back as "q", which ask_overwrite takes as quit and ask_yes_no
// as no.
std::string ask_line(const std::string &question) {
    std::fprintf(stderr, "%s", question.c_str());
    std::fflush(stderr);
    std::string answer;
    if (read_terminal_line(&answer, true) == LineResult::Ok) return answer;
    // Ctrl-C or the end of input left the cursor on the question's line:
    // whatever is said next starts on a line of its own.
    std::fputc('\n', stderr);
    std::fflush(stderr);
    return "q";
}

OverwriteChoice ask_overwrite(void *context, const char *file_name, bool skip_offered) {
    TerminalHost *t = static_cast<TerminalHost *>(context);
    std::string path = t->volume_folder.empty() ? file_name : join_path(t->volume_folder, file_name);
    if (t->existing == ExistingFiles::Overwrite) return OverwriteChoice::YesToAll;
    if (t->existing == ExistingFiles::Skip && skip_offered) return OverwriteChoice::Skip;
    // Skip gets here only when skipping was not offered. It is then refused without a question,
    // just as when nobody can be asked.
    if (t->existing == ExistingFiles::Skip || !t->interactive) {
        t->refused_file = path;
        return OverwriteChoice::Cancel;
    }
    progress_clear(t);
    std::string question = "morvanta-cli: overwrite '" + printable(path) + "'? " +
                           (skip_offered ? "[y]es, [a]ll, [n]o (next number), [q]uit: " : "[y]es, [a]ll, [q]uit: ");
    for (;;) {
        // An answer that fits no choice, an empty one included, asks the question again.
        std::string answer = ask_line(question);
        // Tested before the answer, since Ctrl-C also yields "q" and would otherwise be recorded
        // as the user declining.
        if (interrupted()) return OverwriteChoice::Cancel;
        if (answer == "y" || answer == "Y" || answer == "yes") return OverwriteChoice::Yes;
        if (answer == "a" || answer == "A" || answer == "all") return OverwriteChoice::YesToAll;
        if (skip_offered && (answer == "n" || answer == "N" || answer == "no")) return OverwriteChoice::Skip;
        if (answer == "q" || answer == "Q" || answer == "quit" ||
            (!skip_offered && (answer == "n" || answer == "N" || answer == "no"))) {
            t->declined = true;
            return OverwriteChoice::Cancel;
        }
    }
}

// The engines' only confirmation (Question::ReplaceFile): may the existing
// output file be replaced.
bool confirm(void *context, Question, const char *file_name) {
    TerminalHost *t = static_cast<TerminalHost *>(context);
    if (t->existing == ExistingFiles::Overwrite) return true;
    std::string name = file_name ? file_name : "";
    std::string path = t->volume_folder.empty() ? name : join_path(t->volume_folder, name);
    // A single output file has no next number to take, so skipping means keeping it. That goes
    // into kept_file, apart from a refusal.
    if (t->existing == ExistingFiles::Skip) {
        t->kept_file = path;
        return false;
    }
    if (!t->interactive) {
        t->refused_file = path;
        return false;
    }
    progress_clear(t);
    if (ask_yes_no("morvanta-cli: overwrite '" + printable(path) + "'? [y/N] ")) return true;
    t->declined = true;
    return false;
}

}  // namespace

// The host stores the address of t, so t must not be copied or moved afterwards: the callbacks
// would still work on the old object.
void init_terminal_host(TerminalHost *t, bool quiet, ExistingFiles existing) {
    t->host.context = t;
    t->host.cancel_requested = cancel_requested;
    t->host.set_progress_range = set_progress_range;
    t->host.set_progress = set_progress;
    t->host.set_status = set_status;
    t->host.ask_overwrite = ask_overwrite;
    t->host.confirm = confirm;
    t->show_progress = !quiet && stderr_is_terminal();
    t->interactive = stdin_is_terminal() && stderr_is_terminal();
    t->existing = existing;
    g_active = t;
}

void progress_start(TerminalHost *t, uint64_t total) {
    t->total = total;
    // The clock starts once. A later call with a new total keeps the elapsed time running from the
    // first.
    if (!t->started) {
        t->started = true;
        t->start_time = std::chrono::steady_clock::now();
    }
    draw(t);
}

void progress_update(TerminalHost *t, uint64_t done, const std::string &label, bool force_draw) {
    t->done = done;
    t->label = label;
    // Before progress_start the count and label are only remembered, and the first draw shows
    // them.
    if (!t->started) return;
    auto now = std::chrono::steady_clock::now();
    // Redraws are held to one per 100 ms, but reaching the total draws at once so that the
    // finished state is shown. A total of 0 never counts as reached.
    if (force_draw || (t->total && done >= t->total) || now - t->last_draw >= kRedrawInterval) draw(t);
}

void progress_clear(TerminalHost *t) {
    if (!t || !t->drawn_width) return;
    // After Ctrl-C the terminal has echoed "^C" behind the line: keep both, go on below.
    if (interrupted()) std::fputc('\n', stderr);
    else std::fprintf(stderr, "\r%s\r", std::string(t->drawn_width, ' ').c_str());
    std::fflush(stderr);
    t->drawn_width = 0;
}

void print_error(const std::string &text) {
    progress_clear(g_active);
    std::fprintf(stderr, "morvanta-cli: %s\n", printable(text).c_str());
    std::fflush(stderr);
}

bool ask_yes_no(const std::string &question) {
    std::string answer = ask_line(question);
    return !interrupted() && (answer == "y" || answer == "Y" || answer == "yes");
}

// Dropping '\r' makes a Windows line break one space, not two: "a\r\nb" gives "a b". The text must
// not be null.
std::string join_lines(const char *text) {
    std::string line;
    for (const char *p = text; *p; ++p) {
        if (*p == '\r') continue;
        line.push_back(*p == '\n' ? ' ' : *p);
    }
    return line;
}

}  // namespace morvanta
