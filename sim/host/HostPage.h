#pragma once
// The PropertyManager page a client made, with its groups and controls, its shown/closed state
// and the handler it was given. The "user" methods at the end act at the page the way a user
// would and send the handler the notification the host sends, through
// IPropertyManagerPage2Handler9 queried from the handler object.
//
// Showing a page sends PageActivated; closing a shown page sends PageClosing and PageClosed with
// the reason (1 accepted, 2 cancelled), as the host does.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

#include <optional>

namespace vrp::sim {

class HostPageControl;
class HostPageGroup;
struct ControlSetup;

class HostPage final : public SimObject<HostPage, TypeLibDispatch<IHostPropertyManagerPage, LoadHostApiTypeLib>> {
public:
    HostPage(HostModel* model, std::wstring title, long options, IUnknown* handler);
    ~HostPage() override;

    STDMETHODIMP HostAddPageGroup(long group_id, BSTR caption, long group_options,
                                  IHostPageGroup** page_group) noexcept override;
    STDMETHODIMP HostAddPageControl(long control_id, long control_kind, BSTR caption, long alignment,
                                    long control_options, BSTR tip, IDispatch** control) noexcept override;
    STDMETHODIMP HostShowPage(long* show_result) noexcept override;
    STDMETHODIMP HostClosePage(long accept, long* close_result) noexcept override;
    STDMETHODIMP HostPageOperationWithZero(long operand, long* operation_result) noexcept override;

    const std::wstring& Title() const noexcept { return title_; }
    long Options() const noexcept { return options_; }
    IUnknown* Handler() const noexcept { return handler_.get(); }
    bool Shown() const noexcept { return shown_; }
    int ShowCount() const noexcept { return show_count_; }
    int CloseCount() const noexcept { return close_count_; }
    std::optional<long> LastCloseAccept() const noexcept { return last_close_accept_; }
    const std::vector<long>& OperationOperands() const noexcept { return operation_operands_; }

    std::vector<HostPageGroup*> Groups() const;
    HostPageGroup* Group(long group_id) const noexcept;
    // Every control, groups' and page's, in the order they were made.
    const std::vector<HostPageControl*>& Controls() const noexcept { return controls_in_order_; }
    HostPageControl* Control(long control_id) const noexcept;

    // Makes a control of a known kind (null otherwise) and remembers its place in the order.
    ComPtr<HostPageControl> MakeControl(ControlSetup setup);

    // ---- the user at the page; each answers the handler's HRESULT
    HRESULT PressButton(long control_id);
    // Sets the box, then notifies.
    HRESULT ToggleCheckbox(long control_id, bool checked);
    HRESULT RequestHelp(VARIANT_BOOL* handled = nullptr);
    HRESULT NotifyControl(long control_id);
    // Types into a text box, then notifies PageTextChanged.
    HRESULT ChangeText(long control_id, const std::wstring& text);
    // Selects a list item (-1: none), then notifies PageListboxSelectionChanged.
    HRESULT SelectListboxItem(long control_id, long index);
    // Closing through the host's own buttons: PageBeforeClose, then (when allowed) the close.
    HRESULT UserCloses(bool accept);

    void ReleaseOutsiders() noexcept override { handler_ = nullptr; }

private:
    ComPtr<IPropertyManagerPage2Handler9> Notifications() const noexcept;
    void Close(long reason);

    std::wstring title_;
    long options_;
    ComPtr<IUnknown> handler_;
    bool shown_ = false;
    int show_count_ = 0;
    int close_count_ = 0;
    std::optional<long> last_close_accept_;
    std::vector<long> operation_operands_;
    std::vector<HostRef<HostPageGroup>> groups_;
    std::vector<HostRef<HostPageControl>> page_controls_;
    std::vector<HostPageControl*> controls_in_order_;  // owned by their group or the page
};

}  // namespace vrp::sim
