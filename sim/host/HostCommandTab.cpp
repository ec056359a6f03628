#include "sim/host/HostCommandTab.h"

#include "sim/host/HostCommandTabBox.h"

namespace vrp::sim {

// Document type 2 and title "Parts" ask for the name "tab:2:Parts".
HostCommandTab::HostCommandTab(HostModel* model, long document_type, const std::wstring& title)
    : SimObject(model, L"tab:" + std::to_wstring(document_type) + L":" + title),
      document_type_(document_type),
      title_(title) {}

HostCommandTab::~HostCommandTab() = default;

STDMETHODIMP HostCommandTab::HostAddCommandTabBox(IHostCommandTabBox** box) noexcept try {
    const HostCall call = Enter(L"HostAddCommandTabBox");
    if (!box) return E_POINTER;
    *box = nullptr;
    if (!call.proceed()) return call.hr();
    // substr(4) cuts off the "tab:" that the constructor puts in front; changing that prefix means
    // changing the 4. The second box of "tab:2:Parts" becomes "box:2:Parts:2". The count before
    // adding plus one is the box's number, so numbering starts at 1.
    ComPtr<HostCommandTabBox> made =
        Make<HostCommandTabBox>(Model(), L"box:" + Name().substr(4) + L":" + std::to_wstring(boxes_.size() + 1));
    boxes_.emplace_back(made.get());
    *box = made.detach();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

std::vector<HostCommandTabBox*> HostCommandTab::Boxes() const {
    std::vector<HostCommandTabBox*> boxes;
    for (const auto& box : boxes_) boxes.push_back(box.get());
    return boxes;
}

}  // namespace vrp::sim
