#pragma once
// The modal dialog that describes one reference file (template 300 of the current resource
// module): the file, chosen with a browse button (its field is read-only), which of two uses it
// has, a text, and the file's last-write time. It holds the four fields of an entry; they are
// set before it is shown and read back after it returned IDOK. Accepting needs a file at the
// stored path, and that path is the one accepted.
#include "publish/ReferanceFileParams.h"

#include <windows.h>

#include <string>
#include <utility>

namespace vrp {

class NVVerranoAdditionalRefFileDlg {
public:
    explicit NVVerranoAdditionalRefFileDlg(ReferanceFileParams fields) : fields_(std::move(fields)) {}
    NVVerranoAdditionalRefFileDlg(const NVVerranoAdditionalRefFileDlg&) = delete;
    NVVerranoAdditionalRefFileDlg& operator=(const NVVerranoAdditionalRefFileDlg&) = delete;

    // IDOK when accepted, IDCANCEL when not, -1 when the template is missing.
    INT_PTR DoModal() noexcept;

    const ReferanceFileParams& Fields() const noexcept { return fields_; }

    // The file's last-write time as FormatFileTime writes it; "-" for no path, or for a file
    // whose attributes cannot be read (gone, or out of reach).
    static std::wstring FileTimeText(const std::wstring& path);

private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    void OnInitDialog();
    bool OnCommand(int id);
    void SelectOption(long option);
    void Browse();
    void Accept();
    void FieldsToControls();
    void ShowEndOfPath();
    void ControlsToFields();

    ReferanceFileParams fields_;
    HWND dialog_ = nullptr;
};

}  // namespace vrp
