#pragma once
// What a scenario tells the UI robot to answer: a message box by the language string it shows,
// a file dialog, a reference-file dialog.
#include <windows.h>

#include <optional>
#include <string>

namespace vrp::sim {

struct BoxAnswer {
    UINT string_id;
    int button;  // IDYES, IDOK, ...
};

struct SaveAsAnswer {
    bool cancel = false;
    std::wstring path;
};

struct ReferenceDialogAnswer {
    std::optional<std::wstring> file;  // browsed for with button 292
    std::optional<long> option;        // 0: radio button 295, 1: radio button 296
    std::optional<std::wstring> text;  // field 307
    bool accept = true;                // button 293, else Cancel
};

}  // namespace vrp::sim
