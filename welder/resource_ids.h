// Resource and control ids of Quorin's templates (welder.rc).
#pragma once

#define IDD_MAIN 101
#define IDD_WELD 106
#define IDD_PASSWORD 107
#define IDD_LOADING 108
#define IDI_QUORIN 111
#define IDD_ABOUT 114

// Main dialog.
#define IDC_ABOUT 1001
#define IDC_EXIT 1002
#define IDC_WELD 1003
#define IDC_HELP_BUTTON 1004
#define IDC_FIRST_VOLUME 1027
#define IDC_BROWSE_FIRST 1028
#define IDC_OUTPUT 1029
#define IDC_BROWSE_OUTPUT 1030

// Work dialogs, password and about.
#define IDC_CANCEL_BUTTON 1003
#define IDC_HOMEPAGE 1005
#define IDC_LABEL 1008
#define IDC_OK_BUTTON 1010
#define IDC_PASSWORD 1017
