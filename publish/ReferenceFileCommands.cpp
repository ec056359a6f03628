#include "publish/ReferenceFileCommands.h"

#include "publish/NVVerranoAdditionalRefFileDlg.h"
#include "com/ResultPolicy.h"
#include "com/Strings.h"
#include "com/Variant.h"
#include "support/DiagnosticLogDetails.h"
#include "support/ErrorBox.h"
#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

namespace vrp {
namespace {

// The selected item, when it names an entry of the list; -1 otherwise. A list box the host
// filled with items of its own (or a failed call) must not make us address a missing entry.
long SelectedEntry(const ReferenceFileList& files, IHostPageListbox* list) {
    long index = -1;
    if (FAILED(list->HostListboxGetSelection(&index))) return -1;
    return index >= 0 && static_cast<size_t>(index) < files.size() ? index : -1;
}

// The dialog's template is the language library's alone. Without it the button would do
// nothing at all, so the user reads that the installation is damaged, as the About command says.
INT_PTR ShowReferenceFileDialog(NVVerranoAdditionalRefFileDlg& dialog) {
    const INT_PTR result = dialog.DoModal();
    if (result == -1) {
        LogDetail(L"the reference file dialog (300) cannot be shown from the language library");
        ShowError(IDS_ERR_BROKEN_INSTALL);
    }
    return result;
}

void DeleteItem(IHostPageListbox* list, long index) {
    long left = 0;
    TraceIfFailed(list->HostListboxDeleteItem(index, &left), L"HostListboxDeleteItem");
}

}  // namespace

void AddReferenceFile(ReferenceFileList& files, IHostPageListbox* list) {
    if (!list) return;
    ResourceLibraryScope scope;
    NVVerranoAdditionalRefFileDlg dialog{ReferanceFileParams{}};
    if (ShowReferenceFileDialog(dialog) != IDOK) return;
    AppendReferenceFile(files, list, dialog.Fields());
}

void AppendReferenceFile(ReferenceFileList& files, IHostPageListbox* list, ReferanceFileParams entry) {
    if (!list) return;
    // Everything that can throw comes before the list box has the item, so the entry cannot fail
    // to follow it. (Reserving one more each time would make a long list quadratic to fill.)
    UniqueVariant item;
    V_VT(item.get()) = VT_BSTR;
    V_BSTR(item.get()) = MakeBstr(entry.FilePath).release();
    files.push_back(std::move(entry));
    VARIANT_BOOL added = VARIANT_FALSE;
    TraceIfFailed(list->HostListboxAddItems(*item.get(), &added), L"HostListboxAddItems");
}

void EditReferenceFile(ReferenceFileList& files, IHostPageListbox* list) {
    if (!list) return;
    ResourceLibraryScope scope;
    const long index = SelectedEntry(files, list);
    if (index < 0) return;

    NVVerranoAdditionalRefFileDlg dialog{files[static_cast<size_t>(index)]};
    const bool accepted = ShowReferenceFileDialog(dialog) == IDOK;
    // The dialog's modal loop runs the host's messages: the entry is looked up again afterwards.
    if (static_cast<size_t>(index) >= files.size()) return;
    ReferanceFileParams& entry = files[static_cast<size_t>(index)];
    if (accepted) entry = dialog.Fields();
    // Accepted or not, the item is put back in its place with the entry's path.
    DeleteItem(list, index);
    long inserted_at = 0;
    TraceIfFailed(list->HostListboxInsertItem(index, MakeBstr(entry.FilePath).get(), &inserted_at),
                  L"HostListboxInsertItem");
}

void RemoveReferenceFile(ReferenceFileList& files, IHostPageListbox* list) {
    if (!list) return;
    ResourceLibraryScope scope;
    const long index = SelectedEntry(files, list);
    if (index < 0) return;
    DeleteItem(list, index);
    files.erase(files.begin() + index);
}

}  // namespace vrp
