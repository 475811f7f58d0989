/*
 * Carries out the opening steps of reading a package: setting up interrupts, terminal and weld
 * state, loading the first volume, checking the output's folder and fetching the password. Each
 * step prints its own error and returns either kStepOk or an exit code, so a caller only has to
 * stop and pass the code on. The first volume has to be loaded before get_package_password is
 * called, since that relies on the state's encrypted field.
 */
#include "cli/reader_steps.h"

#include "cli/exit_codes.h"
#include "cli/interrupt.h"
#include "cli/password_input.h"
#include "cli/tracked_files.h"
#include "cli/weld_messages.h"
#include "platform/local_path.h"
#include "platform/pending_output.h"

namespace morvanta {
namespace {

int load_first(WeldState *state) {
    // A folder is turned down before the engine tries to load it, and so gets a message of its
    // own.
    if (tracked_file_ops().folder_exists(state->first_volume_path.c_str())) {
        print_error("cannot open '" + state->first_volume_path + "': it is a folder");
        return kExitFailure;
    }
    if (load_first_volume(state)) return kStepOk;
    // A failed load comes in two kinds. A fatal error ends with kExitFailure; otherwise
    // state->problem tells what is wrong, and describe_weld_problem can replace the preset
    // kExitDamaged through the pointer it is given.
    if (state->fatal != WeldFatal::None) {
        print_error(describe_weld_fatal(*state));
        return kExitFailure;
    }
    int exit_code = kExitDamaged;
    print_error(describe_weld_problem(state->problem, &exit_code));
    return exit_code;
}

}  // namespace

int open_first_volume(const ReaderOptions &options, ExistingFiles existing, TerminalHost *terminal, WeldState *state) {
    install_interrupt_handler();
    init_terminal_host(terminal, options.quiet, existing);
    state->files = &tracked_file_ops();
    // The interrupt forwarding is given the address of a field in the caller's state, so that
    // state must stay alive until the forwarding is pointed elsewhere or turned off. It is set
    // before the load so that Ctrl-C already has a target then.
    forward_interrupt_to(&state->cancel);
    state->first_volume_path = options.first_volume;
    return load_first(state);
}

int check_output_folder(const std::string &output) {
    // A device or a pipe named as the output is written into as the bytes come.
    FileInfo info;
    const FileOps &files = native_file_ops();
    // Links to the temporary file do not matter for these two kinds, so the length of the folder
    // is not checked for them.
    if (files.inspect && files.inspect(output.c_str(), true, &info) &&
        (info.kind == FileKind::Device || info.kind == FileKind::Pipe))
        return kStepOk;
    if (output_folder_fits(output.c_str())) return kStepOk;
    print_error("the folder of '" + output + "' is longer than " + std::to_string(kTempFolderLimit - 1) +
                " characters, too long for the temporary file the output is written into first; nothing was "
                "written: choose a shorter folder");
    return kExitUsage;
}

int ask_package_password(const std::string &password_file, std::string *password) {
    std::string error;
    if (!password_file.empty()) {
        if (read_password_file(password_file, password, &error)) return kStepOk;
        print_error(error);
        return kExitFailure;
    }
    switch (ask_password(false, password)) {
    case PasswordResult::Ok:
    // Cannot occur when the password is asked for once, as here; it is listed so that the switch
    // covers each result.
    case PasswordResult::Mismatch:
        return kStepOk;
    case PasswordResult::NoTerminal:
        print_error("the package is encrypted: give --password-file, or run on a terminal to be asked");
        return kExitUsage;
    case PasswordResult::Cancelled:
        break;
    }
    print_error("cancelled");
    return kExitCancelled;
}

// For a package that is not encrypted, the state's password is left untouched and nobody is asked,
// even if a password file was given.
int get_package_password(const std::string &password_file, WeldState *state) {
    return state->encrypted == 1 ? ask_package_password(password_file, &state->password) : kStepOk;
}

}  // namespace morvanta
