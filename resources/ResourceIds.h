// Numeric identifiers shared by the add-in module and the language resource libraries.
// The libraries carry the texts and dialogs under these ids; the add-in looks them up by number.
#pragma once

#include "DialogIds.h"

// Command group, commands and tab
#define IDS_GROUP_TITLE              102
#define IDS_PUBLISH_NAME             103
#define IDS_PUBLISH_HINT             104
#define IDS_TUTORIAL_TOOLTIP         105
#define IDS_TUTORIAL_HINT            106
#define IDS_TUTORIAL_NAME            107
#define IDS_ABOUT_TOOLTIP            255
#define IDS_ABOUT_HINT               256
#define IDS_ABOUT_NAME               257

// Toolbar icon strips (20, 32, 40, 64, 96 and 128 pixel icons) and page button bitmaps
#define IDB_TOOLBAR_20               113
#define IDB_TOOLBAR_32               114
#define IDB_TOOLBAR_40               115
#define IDB_TOOLBAR_64               116
#define IDB_TOOLBAR_96               117
#define IDB_TOOLBAR_128              118
#define IDB_PAGE_ADD                 287
#define IDB_PAGE_REMOVE              288
#define IDB_PAGE_EDIT                289

// Publish page
#define IDS_PAGE_GROUP_OUTPUT        208
#define IDS_PAGE_GROUP_INCLUDE       209
#define IDS_PAGE_CONTROLLER_CHECK    210
#define IDS_PAGE_TEMPLATE_CHECK      211
#define IDS_PAGE_BROWSE              212
#define IDS_PAGE_PUBLISH             225
#define IDS_PAGE_TEMPLATE_FROM_SETTINGS 248
#define IDS_PAGE_NO_CONTROLLER       283
#define IDS_PAGE_NO_TEMPLATE         284
#define IDS_PAGE_VALUE_UNREADABLE    337   // in place of a controller or template the CAM could not tell
#define IDS_PAGE_GROUP_REFERENCES    286
#define IDS_PAGE_ADD_REFERENCE       310
#define IDS_PAGE_REMOVE_REFERENCE    311
#define IDS_PAGE_EDIT_REFERENCE      312

// Messages
#define IDS_ERR_OUTPUT_FOLDER        213
#define IDS_ASK_OPEN_RESULT          217   // one %s: the published file
#define IDS_ASK_DOCUMENT_STATE       221
#define IDS_BTN_SHOW_IN_FOLDER       224
#define IDS_ERR_OUTPUT_NOT_WRITABLE  226
#define IDS_ASK_OVERWRITE            227   // one %s: the output file
#define IDS_TITLE                    228   // every message box, the page title
#define IDS_BTN_OPEN_IN_VIEWER       229
#define IDS_BTN_CLOSE                230   // also the base of the publish error texts
#define IDS_PUBLISH_ERROR_BASE       230   // publish error n has the text 230 + n (n = 1..17)
#define IDS_PUBLISH_ERROR_FIRST      231
#define IDS_PUBLISH_ERROR_LAST       247
#define IDS_ASK_USE_STANDALONE_CAM   249   // three %s: the first choice, then twice the edition offered
#define IDS_ERR_NO_CAM               250   // one %s: every edition's name, joined by 340
#define IDS_ERR_NO_TUTORIAL          251   // one %s: the tutorial path tried last
#define IDS_ERR_CAM_NOT_RESPONDING   252
#define IDS_ERR_NOTHING_TO_POST      253
#define IDS_ERR_NO_CAM_DOCUMENT      254
#define IDS_ERR_PUBLISH_FAILED       314   // a publish that failed without a code of its own
#define IDS_ERR_OUTPUT_PATH_TOO_LONG 330
#define IDS_ERR_OUTPUT_IS_DOCUMENT   331
#define IDS_ERR_REFERENCE_IS_OUTPUT  332   // one %s: the reference file
#define IDS_ASK_CAM_NOT_RESPONDING   333   // a CAM call waits: Wait (Yes) or Cancel (No)
#define IDS_BTN_WAIT                 334
#define IDS_BTN_CANCEL_CALL          335
#define IDS_ERR_REFERENCE_NOT_HANDED_OVER 336  // one %s: the reference file
#define IDS_NO_CAM_NAME_SEPARATOR    340   // between two names in 250, spaces included

// Reference file dialog
#define IDS_REF_BROWSE_TITLE         301
#define IDS_REF_FILE_MISSING         308
#define IDS_REF_FILES_UNSUPPORTED    309

// About dialog (its template and control ids are in DialogIds.h)
#define IDI_ABOUT_LOGO               280

// Installation
#define IDS_ERR_BROKEN_INSTALL       320   // a window of the language library cannot be shown
