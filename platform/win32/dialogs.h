// The small modal dialogs the three programs share: the password dialog, the
// existing-file question, the About box. Each program keeps its own templates
// and texts and hands them in; the procedures keep their state in the dialog
// (DWLP_USER).
#pragma once

#include <windows.h>

#include "package/host.h"

namespace morvanta {

struct PasswordDialog {
    int template_id;
    int field_id;
    int ok_id;      // IDOK (Enter) confirms too
    int cancel_id;  // IDCANCEL (Escape, the close box) cancels too
    const char *caption;  // of the box when no memory is left for the text
};

// True when confirmed, with *password the field's whole text (any length,
// empty included; malloc'd, the caller frees it). No memory for the text
// ends the process with the memory box.
bool ask_password(HINSTANCE instance, HWND owner, const PasswordDialog &dialog, char **password);

struct ExistingFileDialog {
    int template_id;
    int yes_id, yes_to_all_id, skip_id, cancel_id, icon_id, text_id;
    const char *text_before, *text_after;  // the question, around the file's name
    bool escape_cancels;  // else Escape does nothing; the close box always answers Cancel
};

// The existing-file question, modal over owner, with the question icon and
// the focus on Cancel, so that Enter never replaces a file. Skip is enabled
// only when skip_offered. A dialog that cannot be shown answers Cancel.
OverwriteChoice ask_existing_file(HINSTANCE instance, HWND owner, const ExistingFileDialog &dialog,
                                  const char *file_name, bool skip_offered);

struct AboutBox {
    int template_id;
    int ok_id;                   // OK; IDOK and Escape close the box too
    int homepage_id;             // a button that opens homepage (the box stays); 0: none
    const char *homepage;
    int text_id;                 // a control given text when the box opens; 0: none
    const char *text;
    int focus_id;                // the control that has the focus first; 0: the template's first
    void (*open)(HWND box);      // draws what else the box shows; may be null
    void (*close)(HWND box);     // frees it; may be null
};

void show_about_box(HINSTANCE instance, HWND owner, const AboutBox &box);

}  // namespace morvanta
