/*
 * Builds a temporary NVMessageBox of the error kind per call, hands it the text's id and
 * arguments, and drops the result.
 */
#include "support/ErrorBox.h"

#include "com/ResultPolicy.h"
#include "support/NVMessageBox.h"

namespace vrp {

void ShowError(UINT string_id, std::initializer_list<std::wstring_view> arguments) {
    IgnoreResult(NVMessageBox(MessageBoxKind::Error).ShowMessageBoxById(string_id, arguments), "a box with one button");
}

}  // namespace vrp
