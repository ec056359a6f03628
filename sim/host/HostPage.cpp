#include "sim/host/HostPage.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPageControl.h"
#include "sim/host/HostPageGroup.h"

namespace vrp::sim {

HostPage::HostPage(HostModel* model, std::wstring title, long options, IUnknown* handler)
    : SimObject(model, L"page"), title_(std::move(title)), options_(options), handler_(handler) {
    // Makes this the model's current page, replacing an earlier one that may still be alive.
    model->NotePage(this, true);
}

HostPage::~HostPage() {
    // A client may hold a group longer than the page, and each group was given a pointer to this
    // page, so that link is cut here.
    for (auto& group : groups_) group->Detach();
    // Null when the model went first: its destructor clears the link in objects that outlive it.
    if (Model()) Model()->NotePage(this, false);
}

STDMETHODIMP HostPage::HostAddPageGroup(long group_id, BSTR caption, long group_options,
                                        IHostPageGroup** page_group) noexcept try {
    const HostCall call =
        Enter(L"HostAddPageGroup", {NumberText(group_id), BstrText(caption), NumberText(group_options)});
    if (!page_group) return E_POINTER;
    *page_group = nullptr;
    if (!call.proceed()) return call.hr();
    ComPtr<HostPageGroup> made = Make<HostPageGroup>(Model(), this, group_id, ToWstring(caption), group_options);
    // The page takes its own reference before detach hands the other one to the caller. If this
    // throws, the local ComPtr still cleans up and the caller's pointer stays null.
    groups_.emplace_back(made.get());
    *page_group = made.detach();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPage::HostAddPageControl(long control_id, long control_kind, BSTR caption, long alignment,
                                          long control_options, BSTR tip, IDispatch** control) noexcept try {
    const HostCall call = Enter(L"HostAddPageControl", {NumberText(control_id), NumberText(control_kind),
                                                       BstrText(caption), NumberText(alignment),
                                                       NumberText(control_options), BstrText(tip)});
    if (!control) return E_POINTER;
    *control = nullptr;
    if (!call.proceed()) return call.hr();
    ComPtr<HostPageControl> made =
        MakeControl({control_id, control_kind, ToWstring(caption), alignment, control_options,
                     tip ? std::optional<std::wstring>(ToWstring(tip)) : std::nullopt, L"page"});
    // An unknown kind is no error: the caller gets S_OK with a null control and must check the
    // pointer.
    if (!made) return S_OK;
    page_controls_.emplace_back(made.get());
    // The caller's reference is added by hand because the result is a plain IDispatch pointer, and
    // made gives up its own on return.
    made->AsDispatch()->AddRef();
    *control = made->AsDispatch();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPage::HostShowPage(long* show_result) noexcept try {
    const HostCall call = Enter(L"HostShowPage");
    if (!show_result) return E_POINTER;
    *show_result = -1;
    if (!call.proceed()) return call.hr();
    // Set before the handler runs, so a handler that closes the page from PageActivated finds it
    // shown. That notification arrives before HostShowPage returns, and its result is ignored.
    shown_ = true;
    ++show_count_;
    *show_result = 0;
    if (const auto handler = Notifications()) handler->PageActivated();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPage::HostClosePage(long accept, long* close_result) noexcept try {
    const HostCall call = Enter(L"HostClosePage", {NumberText(accept)});
    if (!close_result) return E_POINTER;
    *close_result = -1;
    if (!call.proceed()) return call.hr();
    last_close_accept_ = accept;
    // Counts calls, not closings: it also rises when the page is not shown and Close does nothing.
    ++close_count_;
    *close_result = 0;
    // Any nonzero accept becomes reason 1, and 0 becomes reason 2. PageBeforeClose is not asked
    // here, so the handler cannot refuse this close.
    Close(accept ? 1 : 2);
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPage::HostPageOperationWithZero(long operand, long* operation_result) noexcept try {
    const HostCall call = Enter(L"HostPageOperationWithZero", {NumberText(operand)});
    if (!operation_result) return E_POINTER;
    *operation_result = 0;
    if (!call.proceed()) return call.hr();
    operation_operands_.push_back(operand);
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

void HostPage::Close(long reason) {
    if (!shown_) return;
    // Cleared before notifying: a handler that calls HostClosePage from PageClosing comes back
    // into Close, which returns at once, so the pair below is sent once per showing.
    shown_ = false;
    if (const auto handler = Notifications()) {
        handler->PageClosing(reason);
        handler->PageClosed(reason);
    }
}

std::vector<HostPageGroup*> HostPage::Groups() const {
    std::vector<HostPageGroup*> groups;
    for (const auto& group : groups_) groups.push_back(group.get());
    return groups;
}

HostPageGroup* HostPage::Group(long group_id) const noexcept {
    for (const auto& group : groups_)
        if (group->Id() == group_id) return group.get();
    return nullptr;
}

HostPageControl* HostPage::Control(long control_id) const noexcept {
    for (HostPageControl* control : controls_in_order_)
        if (control->Id() == control_id) return control;
    return nullptr;
}

// Returns null for a kind HostPageControl does not know, before anything is made.
// controls_in_order_ takes a plain pointer, so the caller has to store a reference of its own.
ComPtr<HostPageControl> HostPage::MakeControl(ControlSetup setup) {
    if (!HostPageControl::KnownKind(setup.kind)) return nullptr;
    ComPtr<HostPageControl> made = Make<HostPageControl>(Model(), std::move(setup));
    controls_in_order_.push_back(made.get());
    return made;
}

// Null when no handler was given or it lacks this interface, so every caller tests the result. The
// returned reference keeps the handler alive during the notification.
ComPtr<IPropertyManagerPage2Handler9> HostPage::Notifications() const noexcept {
    ComPtr<IPropertyManagerPage2Handler9> handler;
    if (handler_) handler_.query(handler);
    return handler;
}

HRESULT HostPage::PressButton(long control_id) {
    const auto handler = Notifications();
    return handler ? handler->PageButtonPressed(control_id) : E_NOINTERFACE;
}

HRESULT HostPage::ToggleCheckbox(long control_id, bool checked) {
    // Changed before the notification so that a handler reading the control sees the new state. An
    // id without a control is still reported to the handler.
    if (HostPageControl* control = Control(control_id)) control->UserSetsChecked(checked);
    const auto handler = Notifications();
    return handler ? handler->PageCheckboxToggled(control_id, checked ? VARIANT_TRUE : VARIANT_FALSE) : E_NOINTERFACE;
}

HRESULT HostPage::RequestHelp(VARIANT_BOOL* handled) {
    // Gives the handler a valid place to write when the caller passes null for the answer.
    VARIANT_BOOL ignored = VARIANT_FALSE;
    VARIANT_BOOL* answer = handled ? handled : &ignored;
    const auto handler = Notifications();
    return handler ? handler->PageHelpRequested(answer) : E_NOINTERFACE;
}

HRESULT HostPage::NotifyControl(long control_id) {
    const auto handler = Notifications();
    return handler ? handler->PageControlNotified(control_id) : E_NOINTERFACE;
}

HRESULT HostPage::ChangeText(long control_id, const std::wstring& text) {
    if (HostPageControl* control = Control(control_id)) control->UserSetsText(text);
    const auto handler = Notifications();
    if (!handler) return E_NOINTERFACE;
    // The string is freed when this method returns, so it is valid only during the notification.
    UniqueBstr copy = MakeBstr(text);
    return handler->PageTextChanged(control_id, copy.get());
}

HRESULT HostPage::SelectListboxItem(long control_id, long index) {
    if (HostPageControl* control = Control(control_id)) control->UserSelects(index);
    const auto handler = Notifications();
    return handler ? handler->PageListboxSelectionChanged(control_id, index) : E_NOINTERFACE;
}

// Asks PageBeforeClose first, and only then does Close send PageClosing and PageClosed. Without a
// handler the page stays as it is. The result is the one from PageBeforeClose, so E_NOTIMPL can
// come back although the page has closed.
HRESULT HostPage::UserCloses(bool accept) {
    const long reason = accept ? 1 : 2;
    const auto handler = Notifications();
    if (!handler) return E_NOINTERFACE;
    // Starts as true, so a handler that leaves it untouched agrees to the closing.
    VARIANT_BOOL allow = VARIANT_TRUE;
    const HRESULT hr = handler->PageBeforeClose(reason, &allow);
    // A handler that does not act on it (E_NOTIMPL) lets the page close.
    if (SUCCEEDED(hr) && allow == VARIANT_FALSE) return hr;
    Close(reason);
    return hr;
}

}  // namespace vrp::sim
