#pragma once
// A control of the PropertyManager page. One class serves every kind; an object answers only the
// interface of its own kind (and IHostPageControl, IDispatch), so a client that asks a label for
// the check-box interface is told no. The state a control keeps is what its calls set.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

#include <optional>

namespace vrp::sim {

enum class ControlKind : long { Label = 1, Checkbox = 2, Button = 3, Textbox = 5, Listbox = 6, BitmapButton = 11 };

struct ControlSetup {
    long id = 0;
    long kind = 0;
    std::wstring caption;
    long alignment = 0;
    long options = 0;
    std::optional<std::wstring> tip;  // none when the caller passed a null tip
    std::wstring parent;              // "page" or the group's name
};

class HostPageControl final
    : public SimObject<HostPageControl, TypeLibDispatch<IHostPageLabel, LoadHostApiTypeLib>,
                       TypeLibDispatch<IHostPageCheckbox, LoadHostApiTypeLib>,
                       TypeLibDispatch<IHostPageButton, LoadHostApiTypeLib>,
                       TypeLibDispatch<IHostPageTextbox, LoadHostApiTypeLib>,
                       TypeLibDispatch<IHostPageListbox, LoadHostApiTypeLib>,
                       TypeLibDispatch<IHostPageBitmapButton, LoadHostApiTypeLib>> {
public:
    static bool KnownKind(long kind) noexcept;

    HostPageControl(HostModel* model, ControlSetup setup);
    void* FindInterface(REFIID iid) noexcept;

    // Every kind
    STDMETHODIMP HostSetControlLeft(long left) noexcept override;
    STDMETHODIMP HostSetControlTop(long top) noexcept override;
    STDMETHODIMP HostSetControlWidth(long width) noexcept override;
    STDMETHODIMP HostSetControlIntegerOption(long option_value) noexcept override;
    // Text box
    STDMETHODIMP HostSetTextboxText(BSTR text) noexcept override;
    STDMETHODIMP HostGetTextboxText(BSTR* text) noexcept override;
    // Check box
    STDMETHODIMP HostSetCheckboxState(VARIANT_BOOL checked) noexcept override;
    // Label
    STDMETHODIMP HostSetLabelCaption(BSTR label_text) noexcept override;
    // List box
    STDMETHODIMP HostSetListboxHeight(long height) noexcept override;
    STDMETHODIMP HostListboxAddItems(VARIANT items, VARIANT_BOOL* added) noexcept override;
    STDMETHODIMP HostListboxGetSelection(long* selected_index) noexcept override;
    STDMETHODIMP HostListboxDeleteItem(long item_index, long* items_left) noexcept override;
    STDMETHODIMP HostListboxInsertItem(long item_index, BSTR text, long* inserted_at) noexcept override;
    // Bitmap button
    STDMETHODIMP HostSetBitmapButtonImages(BSTR normal_image, BSTR pressed_image, BSTR disabled_image,
                                           VARIANT_BOOL* accepted) noexcept override;

    const ControlSetup& Setup() const noexcept { return setup_; }
    long Id() const noexcept { return setup_.id; }
    ControlKind Kind() const noexcept { return static_cast<ControlKind>(setup_.kind); }
    std::optional<long> Left() const noexcept { return left_; }
    std::optional<long> Top() const noexcept { return top_; }
    std::optional<long> Width() const noexcept { return width_; }
    std::optional<long> IntegerOption() const noexcept { return integer_option_; }
    const std::wstring& Text() const noexcept { return text_; }
    // The label's text: its caption until HostSetLabelCaption changes it.
    const std::wstring& LabelText() const noexcept { return label_text_; }
    std::optional<bool> Checked() const noexcept { return checked_; }
    std::optional<long> ListboxHeight() const noexcept { return listbox_height_; }
    const std::vector<std::wstring>& Items() const noexcept { return items_; }
    long Selection() const noexcept { return selection_; }
    // normal, pressed, disabled; empty until set
    const std::vector<std::wstring>& Images() const noexcept { return images_; }

    // What the user does at the control; the page sends the matching notification.
    void UserSetsText(std::wstring text) { text_ = std::move(text); }
    void UserSetsChecked(bool checked) noexcept { checked_ = checked; }
    void UserSelects(long index) noexcept { selection_ = index; }

    IDispatch* AsDispatch() noexcept;

private:
    HRESULT Geometry(const wchar_t* op, long value, std::optional<long>& field) noexcept;
    bool IsKind(ControlKind kind) const noexcept { return Kind() == kind; }

    ControlSetup setup_;
    std::optional<long> left_, top_, width_, integer_option_;
    std::wstring text_;
    std::wstring label_text_;
    std::optional<bool> checked_;
    std::optional<long> listbox_height_;
    std::vector<std::wstring> items_;
    long selection_ = -1;
    std::vector<std::wstring> images_;
};

}  // namespace vrp::sim
