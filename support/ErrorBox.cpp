/*
 * Shows the text of a string id in an error-kind message box and drops the answer.
 */
#include "support/ErrorBox.h"

#include "com/ResultPolicy.h"
#include "support/NVMessageBox.h"

namespace vrp {

void ShowError(UINT string_id) {
    IgnoreResult(NVMessageBox(MessageBoxKind::Error).ShowMessageBoxById(string_id), "a box with one button");
}

}  // namespace vrp
