// Ids of the splitter's dialog templates and their controls (splitter.rc).
#pragma once

#define IDD_MAIN 101
#define IDD_EXISTING_FILE 102
#define IDD_PROGRESS 105

// Existing-file dialog.
#define IDC_EXISTING_YES 1002
#define IDC_EXISTING_YES_TO_ALL 1003
#define IDC_EXISTING_SKIP 1004
#define IDC_EXISTING_CANCEL 1006
#define IDC_EXISTING_ICON 1007
#define IDC_EXISTING_TEXT 1008

// Progress dialog.
#define IDC_PROGRESS_CANCEL 1003
#define IDC_PROGRESS_LABEL 1008
#define IDC_PROGRESS_BAR 1012
