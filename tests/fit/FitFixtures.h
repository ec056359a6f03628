// Ids of the fit check's own fixture dialogs, in the test program's resources.
#pragma once

#define IDD_FIT_FIXTURE          9100
#define IDD_FIT_MISSING_FONT     9101

#define IDC_FIT_WIDE_LABEL       9110
#define IDC_FIT_NARROW_LABEL     9111
#define IDC_FIT_WRAPPED_LABEL    9112
#define IDC_FIT_OVERFULL_LABEL   9113
#define IDC_FIT_SHORT_LABEL      9114
#define IDC_FIT_WIDE_BUTTON      9120
#define IDC_FIT_NARROW_BUTTON    9121
#define IDC_FIT_WIDE_CHECK       9130
#define IDC_FIT_NARROW_CHECK     9131
#define IDC_FIT_SHORT_CHECK      9132
#define IDC_FIT_NARROW_RADIO     9140
#define IDC_FIT_NARROW_GROUP     9150
#define IDC_FIT_EDIT             9160
