/*
 * Implements a single control class that stands for six kinds of page control, told apart by the
 * kind number it was built with. Interface queries are answered by kind, so a client reaches only
 * the calls of that kind's interface. Each host call enters through Enter with its arguments as
 * text, and it changes the control only if the returned call says to proceed; otherwise it hands
 * back that call's result. Exceptions become an HRESULT at each boundary, because these methods
 * are noexcept. The stored state is shared with the User... methods, which write the same fields
 * without entering a host call.
 */
#include "sim/host/HostPageControl.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostModel.h"
#include "sim/host/VariantLists.h"

namespace vrp::sim {

// Lists the same kinds as FindInterface; a kind added to one has to be added to the other, or its
// objects would answer no interface.
bool HostPageControl::KnownKind(long kind) noexcept {
    switch (static_cast<ControlKind>(kind)) {
    case ControlKind::Label:
    case ControlKind::Checkbox:
    case ControlKind::Button:
    case ControlKind::Textbox:
    case ControlKind::Listbox:
    case ControlKind::BitmapButton:
        return true;
    }
    return false;
}

// The base is initialized before setup_, so it can read setup.id ahead of the move. From then on
// only setup_ may be read, which is why label_text_ copies setup_.caption.
HostPageControl::HostPageControl(HostModel* model, ControlSetup setup)
    : SimObject(model, L"control:" + std::to_wstring(setup.id)), setup_(std::move(setup)), label_text_(setup_.caption) {
    // A check box starts out unchecked, while other kinds keep an empty optional, so "no state"
    // differs from "off".
    if (IsKind(ControlKind::Checkbox)) checked_ = false;
}

// The class inherits IDispatch once per kind, so a plain cast to it would be ambiguous. Going
// through the kind's interface picks one base, and that same pointer answers IUnknown too, which
// keeps COM identity stable. No reference is added here.
void* HostPageControl::FindInterface(REFIID iid) noexcept {
    IDispatch* own = nullptr;
    const IID* kind_iid = nullptr;
    switch (Kind()) {
    case ControlKind::Label: own = static_cast<IHostPageLabel*>(this); kind_iid = &IID_IHostPageLabel; break;
    case ControlKind::Checkbox: own = static_cast<IHostPageCheckbox*>(this); kind_iid = &IID_IHostPageCheckbox; break;
    case ControlKind::Button: own = static_cast<IHostPageButton*>(this); kind_iid = &IID_IHostPageButton; break;
    case ControlKind::Textbox: own = static_cast<IHostPageTextbox*>(this); kind_iid = &IID_IHostPageTextbox; break;
    case ControlKind::Listbox: own = static_cast<IHostPageListbox*>(this); kind_iid = &IID_IHostPageListbox; break;
    case ControlKind::BitmapButton:
        own = static_cast<IHostPageBitmapButton*>(this);
        kind_iid = &IID_IHostPageBitmapButton;
        break;
    }
    // With an unknown kind, kind_iid is still null too, so this has to return before it is
    // dereferenced below.
    if (!own) return nullptr;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHostPageControl || iid == *kind_iid) return own;
    return nullptr;
}

// Casting back from void* is valid because FindInterface returned an IDispatch pointer. The caller
// gets no reference of its own.
IDispatch* HostPageControl::AsDispatch() noexcept { return static_cast<IDispatch*>(FindInterface(IID_IDispatch)); }

// Shared body of the setters that store one long. The field is written only when the call
// proceeds, so an empty optional means that no setter got through. Values are not range checked.
HRESULT HostPageControl::Geometry(const wchar_t* op, long value, std::optional<long>& field) noexcept try {
    const HostCall call = Enter(op, {NumberText(value)});
    if (!call.proceed()) return call.hr();
    field = value;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostSetControlLeft(long left) noexcept {
    return Geometry(L"HostSetControlLeft", left, left_);
}

STDMETHODIMP HostPageControl::HostSetControlTop(long top) noexcept { return Geometry(L"HostSetControlTop", top, top_); }

STDMETHODIMP HostPageControl::HostSetControlWidth(long width) noexcept {
    return Geometry(L"HostSetControlWidth", width, width_);
}

STDMETHODIMP HostPageControl::HostSetControlIntegerOption(long option_value) noexcept {
    return Geometry(L"HostSetControlIntegerOption", option_value, integer_option_);
}

STDMETHODIMP HostPageControl::HostSetTextboxText(BSTR text) noexcept try {
    const HostCall call = Enter(L"HostSetTextboxText", {BstrText(text)});
    if (!call.proceed()) return call.hr();
    text_ = ToWstring(text);
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostGetTextboxText(BSTR* text) noexcept try {
    const HostCall call = Enter(L"HostGetTextboxText");
    // Checked after Enter, so a call with a null out pointer still goes through Enter. The other
    // methods with an out parameter keep this order.
    if (!text) return E_POINTER;
    *text = nullptr;
    if (!call.proceed()) return call.hr();
    // The client gets its own copy and must free it; release() below hands over ownership, and an
    // early return leaves the out value null.
    UniqueBstr copy = MakeBstr(text_);
    if (!copy) return E_OUTOFMEMORY;
    *text = copy.release();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostSetCheckboxState(VARIANT_BOOL checked) noexcept try {
    const HostCall call = Enter(L"HostSetCheckboxState", {FlagText(checked)});
    if (!call.proceed()) return call.hr();
    // Any nonzero value counts as checked, so a client passing 1 instead of VARIANT_TRUE (-1) also
    // checks the box.
    checked_ = checked != VARIANT_FALSE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostSetLabelCaption(BSTR label_text) noexcept try {
    const HostCall call = Enter(L"HostSetLabelCaption", {BstrText(label_text)});
    if (!call.proceed()) return call.hr();
    label_text_ = ToWstring(label_text);
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostSetListboxHeight(long height) noexcept {
    return Geometry(L"HostSetListboxHeight", height, listbox_height_);
}

STDMETHODIMP HostPageControl::HostListboxAddItems(VARIANT items, VARIANT_BOOL* added) noexcept try {
    const HostCall call = Enter(L"HostListboxAddItems", {VariantArg(items)});
    if (!added) return E_POINTER;
    *added = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    // Converted into a temporary first, so a failed conversion leaves the list as it was. Items go
    // at the end, so the selection index needs no change.
    std::vector<std::wstring> texts;
    const HRESULT hr = StringsFromVariant(items, true, &texts);
    if (FAILED(hr)) return hr;
    items_.insert(items_.end(), texts.begin(), texts.end());
    *added = VARIANT_TRUE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostListboxGetSelection(long* selected_index) noexcept try {
    const HostCall call = Enter(L"HostListboxGetSelection");
    if (!selected_index) return E_POINTER;
    *selected_index = -1;
    if (!call.proceed()) return call.hr();
    *selected_index = selection_;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// The count is filled in even when the call is refused or the index is out of range. With four
// items and selection 2, deleting item 0 leaves three items and selection 1; deleting item 2
// instead clears the selection.
STDMETHODIMP HostPageControl::HostListboxDeleteItem(long item_index, long* items_left) noexcept try {
    const HostCall call = Enter(L"HostListboxDeleteItem", {NumberText(item_index)});
    if (!items_left) return E_POINTER;
    *items_left = static_cast<long>(items_.size());
    if (!call.proceed()) return call.hr();
    if (item_index < 0 || static_cast<size_t>(item_index) >= items_.size()) return E_INVALIDARG;
    items_.erase(items_.begin() + item_index);
    // As a list box does: the deleted selection is gone, a later one moves up with its item.
    if (selection_ == item_index) selection_ = -1;
    else if (selection_ > item_index) --selection_;
    *items_left = static_cast<long>(items_.size());
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostListboxInsertItem(long item_index, BSTR text, long* inserted_at) noexcept try {
    const HostCall call = Enter(L"HostListboxInsertItem", {NumberText(item_index), BstrText(text)});
    if (!inserted_at) return E_POINTER;
    *inserted_at = -1;
    if (!call.proceed()) return call.hr();
    // An index equal to the item count is allowed and appends, unlike in HostListboxDeleteItem.
    if (item_index < 0 || static_cast<size_t>(item_index) > items_.size()) return E_INVALIDARG;
    items_.insert(items_.begin() + item_index, ToWstring(text));
    // The selection stays with its item: with selection 1, inserting at 1 moves it to 2, and
    // inserting at 2 leaves it. No selection (-1) is below every valid index and so stays -1.
    if (selection_ >= item_index) ++selection_;
    *inserted_at = item_index;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostPageControl::HostSetBitmapButtonImages(BSTR normal_image, BSTR pressed_image, BSTR disabled_image,
                                                        VARIANT_BOOL* accepted) noexcept try {
    const HostCall call = Enter(L"HostSetBitmapButtonImages",
                                {BstrText(normal_image), BstrText(pressed_image), BstrText(disabled_image)});
    if (!accepted) return E_POINTER;
    *accepted = VARIANT_FALSE;
    if (!call.proceed()) return call.hr();
    // The paths are kept even when one of them is then refused; the refusal shows only in
    // accepted, and the HRESULT is still S_OK.
    images_ = {ToWstring(normal_image), ToWstring(pressed_image), ToWstring(disabled_image)};
    // The host reads the files when it draws the button: one that is not there is refused.
    bool all_there = true;
    for (const auto& image : images_)
        all_there = all_there && !image.empty() && ::GetFileAttributesW(image.c_str()) != INVALID_FILE_ATTRIBUTES;
    *accepted = all_there ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
