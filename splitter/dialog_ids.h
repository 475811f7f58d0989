// Ids of the splitter's advanced, preview, number and About dialogs, their
// controls and the About box's logo bitmaps (dialogs.rc).
#pragma once

#define IDD_ABOUT_TEXT_PREVIEW 104
#define IDB_LOGO 112
#define IDB_LOGO_MASK 113
#define IDD_ABOUT 114
#define IDD_FIRST_VOLUME 115
#define IDD_LEADING_ZEROS 140
#define IDD_NEXT_VOLUME 141
#define IDD_DESCRIPTION_PREVIEW 142
#define IDD_SIZE_KB 146
#define IDD_SIZE_MB 147

// Buttons that several of these dialogs share.
#define IDC_DIALOG_CANCEL 1003
#define IDC_DIALOG_OK 1018  // also "Close" of the previews
#define IDC_DIALOG_RESET 1069
#define IDC_DIALOG_HELP 1081
#define IDC_CUSTOM_STUB 1086
#define IDC_BROWSE_CUSTOM_STUB 1087

// First-volume advanced dialog.
#define IDC_BROWSE_IMAGE 1028
#define IDC_MASK_PATH 1029
#define IDC_BROWSE_MASK 1030
#define IDC_CAPTION_MENU 1032
#define IDC_DESCRIPTION 1033
#define IDC_DESCRIPTION_MENU 1034
#define IDC_ABOUT_TEXT_MENU 1035
#define IDC_ABOUT_TEXT 1036
#define IDC_IMAGE_PATH 1042
#define IDC_CAPTION 1043
#define IDC_PREVIEW_DESCRIPTION 1063
#define IDC_PREVIEW_ABOUT_TEXT 1064
#define IDC_CAPTION_PREVIEW 1082

// Every-next-volume advanced dialog.
#define IDC_NEXT_VOLUME_MESSAGE 1056

// Preview dialogs.
#define IDC_DESCRIPTION_PREVIEW_TEXT 1007
#define IDC_ABOUT_PREVIEW_TEXT 1008

// About box.
#define IDC_LOGO 1014
#define IDC_HOMEPAGE 1069

// Number dialogs.
#define IDC_NUMBER 1054
#define IDC_NUMBER_ARROWS 1055
