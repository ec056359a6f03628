#pragma once
// The host takes command icons only as image files named by path; the add-in keeps them as
// bitmap resources. CBitmapHandler writes a bitmap resource to a new temporary BMP file, keeps
// the paths it wrote and deletes those files on Dispose, and at the latest when it is
// destroyed: a host that releases the add-in without disconnecting it must not leave them in
// the user's temp folder for good.
#include "com/ComObject.h"
#include "com/TypeLibDispatch.h"
#include "VerranoPublisher.h"

#include <span>
#include <string>
#include <vector>

namespace vrp {

class CBitmapHandler final : public ComObject<CBitmapHandler, TypeLibDispatch<IBitmapHandler>> {
public:
    CBitmapHandler() = default;

    // Bitmap resID of the current resource module (the language library inside a
    // ResourceLibraryScope, the add-in module otherwise) as a new "swt" temp file.
    STDMETHODIMP CreateBitmapFileFromResource(ULONG resID, BSTR* retval) noexcept override;
    // Deletes every file written so far, oldest first; failed deletions are ignored.
    STDMETHODIMP Dispose() noexcept override;

    // The files written and not yet disposed of, in the order they were written.
    const std::vector<std::wstring>& WrittenFiles() const noexcept { return files_; }

private:
    ~CBitmapHandler() override { DeleteFiles(); }

    void DeleteFiles() noexcept;
    // A unique temp file the system has just created empty; empty when there is none, and when
    // the temp folder is too long for a whole temp file name.
    std::wstring CreateTempBitmapPath() const;
    // The BMP file's bytes at path; true only when every byte was written.
    bool SaveBitmapToFile(const std::wstring& path, const std::vector<BYTE>& bytes) const;

    std::vector<std::wstring> files_;
};

}  // namespace vrp
