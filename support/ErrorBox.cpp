#include "support/ErrorBox.h"

#include "support/NVMessageBox.h"

namespace vrp {

void ShowError(UINT string_id) { (void)NVMessageBox(MessageBoxKind::Error).ShowMessageBoxById(string_id); }

}  // namespace vrp
