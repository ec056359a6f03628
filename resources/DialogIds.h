// The dialog templates of the language libraries and their controls' ids: what code outside the
// add-in (a host that drives the dialogs, a test) may rely on to find a dialog's fields.
#pragma once

// About dialog
#define IDD_ABOUT                    258
#define IDC_ABOUT_VERSION            260
#define IDC_ABOUT_SERVICE_PACK       261
#define IDC_ABOUT_BUILD_DATE         262
#define IDC_ABOUT_YEARS              263
#define IDC_ABOUT_LOGO               268

// Reference file dialog
#define IDD_REFERENCE_FILE           300
#define IDC_REF_BROWSE               292
#define IDC_REF_ACCEPT               293
#define IDC_REF_HELP                 294
#define IDC_REF_OPTION_0             295
#define IDC_REF_OPTION_1             296
#define IDC_REF_FILE_TIME            306
#define IDC_REF_TEXT                 307
#define IDC_REF_FILE_PATH            297
