#include "cli/own_checks.h"

#include <set>

#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/reader_steps.h"
#include "cli/tracked_files.h"
#include "cli/weld_messages.h"
#include "platform/local_path.h"
#include "welder/weld_engine.h"

namespace morvanta {
namespace {

// The volumes read from their stand-ins, by file name: every volume lies in
// the first volume's folder.
std::map<std::string, std::string> g_read_instead;

// The table is keyed by bare file name, so the folder part is stripped for the lookup; a name
// without an entry is opened under its path as given.
FileHandle open_volume_or_stand_in(const char *path) {
    auto found = g_read_instead.find(local_file_name(path));
    return tracked_file_ops().open_read(found == g_read_instead.end() ? path : found->second.c_str());
}

// The tool's files, but a volume with a stand-in is read from it; only reading goes through here.
const FileOps &stand_in_file_ops() {
    static const FileOps ops = [] {
        FileOps o = tracked_file_ops();
        o.open_read = open_volume_or_stand_in;
        o.open_stream = nullptr;
        // Creating or opening a file for writing yields no handle here, so a walk that tried
        // either would get a failure instead of a file.
        o.create_write = [](const char *) -> FileHandle { return nullptr; };
        o.open_write = o.create_write;
        return o;
    }();
    return ops;
}

}  // namespace

int suspects_passing_own_checks(const std::string &first_volume, const std::vector<std::string> &suspects,
                                const std::map<std::string, std::string> &stand_ins,
                                const std::vector<std::string> &missing, const std::string &password_file,
                                TerminalHost *terminal, std::vector<std::string> *passing) {
    g_read_instead.clear();
    for (const std::string &name : missing)
        if (stand_ins.count(name)) g_read_instead[name] = stand_ins.at(name);
    std::set<std::string> left(suspects.begin(), suspects.end());
    // A suspect that fails its own checks is read from its stand-in from then
    // on: the next walk goes past it.
    auto failed = [&](const std::string &name) {
        if (!left.count(name) || !stand_ins.count(name)) return false;
        g_read_instead[name] = stand_ins.at(name);
        left.erase(name);
        return true;
    };
    std::string password;
    bool have_password = false;
    int result = kStepOk;
    for (bool again = true; again;) {
        again = false;
        WeldState state;
        state.files = &stand_in_file_ops();
        state.first_volume_path = first_volume;
        forward_interrupt_to(&state.cancel);
        if (!load_first_volume(&state)) {
            if (state.fatal != WeldFatal::None) {
                print_error(describe_weld_fatal(state));
                result = kExitFailure;
                break;
            }
            again = failed(local_file_name(first_volume));
            continue;
        }
        if (state.encrypted == 1) {
            // The state is new in every round, so the password is kept outside the loop and the
            // user is asked only in the first round that needs it.
            if (!have_password && (result = ask_package_password(password_file, &password)) != kStepOk) break;
            have_password = true;
            state.password = password;
        }
        std::vector<VolumeReport> reports;
        WeldResult code = verify_package(&state, &terminal->host, &reports);
        if (code == WeldResult::Cancelled) {
            print_error("cancelled");
            result = kExitCancelled;
            break;
        }
        if (code == WeldResult::Fatal) {
            print_error(describe_weld_fatal(state));
            result = kExitFailure;
            break;
        }
        for (const VolumeReport &r : reports)
            if (r.status != VolumeStatus::Ok && failed(local_file_name(r.path))) again = true;
    }
    forward_interrupt_to(nullptr);
    g_read_instead.clear();
    // Filled after an error or a cancel too, with whatever had not been struck off by then, so the
    // return value has to be looked at first. The names come out sorted and without duplicates.
    passing->assign(left.begin(), left.end());
    return result;
}

}  // namespace morvanta
