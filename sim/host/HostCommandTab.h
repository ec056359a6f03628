#pragma once
// A command tab of one document type, with its boxes.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostCommandTabBox;

class HostCommandTab final : public SimObject<HostCommandTab, TypeLibDispatch<IHostCommandTab, LoadHostApiTypeLib>> {
public:
    HostCommandTab(HostModel* model, long document_type, const std::wstring& title);
    ~HostCommandTab() override;

    STDMETHODIMP HostAddCommandTabBox(IHostCommandTabBox** box) noexcept override;

    long DocumentType() const noexcept { return document_type_; }
    const std::wstring& Title() const noexcept { return title_; }
    // Borrowed pointers in the order the boxes were added; they last as long as the tab keeps its
    // boxes.
    std::vector<HostCommandTabBox*> Boxes() const;

private:
    long document_type_;
    std::wstring title_;
    // Boxes are only ever added, so the size also serves to number the next one.
    std::vector<HostRef<HostCommandTabBox>> boxes_;
};

}  // namespace vrp::sim
