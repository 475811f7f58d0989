// Resource and control ids of Headpiece's templates (extractor.rc).
#pragma once

#define IDD_MAIN 101
#define IDD_FILE_EXISTS 102
#define IDI_HEADPIECE 103
#define IDD_ABOUT 104
#define IDD_EXTRACT_ZIP 105
#define IDD_EXTRACT_PLAIN 106
#define IDD_PASSWORD 107
#define IDD_LOADING 108

// Extractor window.
#define IDC_ABOUT 1001
#define IDC_EXTRACT 1002
#define IDC_CANCEL_BUTTON 1003
#define IDC_PATH 1004
#define IDC_BROWSE 1005
#define IDC_PICTURE 1006
#define IDC_DESCRIPTION 1007

// Work dialogs, password and about.
#define IDC_LABEL 1008
#define IDC_OK_BUTTON 1010
#define IDC_PROGRESS 1012
#define IDC_PASSWORD 1017

// File-exists dialog.
#define IDC_EXISTS_YES 1002
#define IDC_EXISTS_YES_TO_ALL 1003
#define IDC_EXISTS_SKIP 1004
#define IDC_EXISTS_CANCEL 1006
#define IDC_EXISTS_ICON 1007
#define IDC_EXISTS_TEXT 1008

// The system-menu item of the About box.
#define IDM_ABOUT_EXTRACTOR 16
