#pragma once
// Clients of the host stand-in for its tests: an event sink that reads its events through the
// registered host type library, as the add-in's sinks do, and a page handler that records the
// notifications it gets.
#include "com/ComObject.h"
#include "com/TypeLibDispatch.h"
#include "com/Variant.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/Journal.h"

#include "HostApi.h"

#include <functional>
#include <string>
#include <vector>

namespace vrp::test {

// An object with nothing but IUnknown.
class PlainObject final : public ComObject<PlainObject, IUnknown> {
public:
};

// Connected to one event interface. Each Invoke looks the dispatch id up with
// LoadRegTypeLib(LIBID, major, 0) + ITypeInfo::GetFuncDesc of that interface and converts every
// argument to the declared parameter type; it answers `answer`.
class TypedSink final : public ComObject<TypedSink, IDispatch> {
public:
    struct Event {
        DISPID id = 0;
        std::wstring name;               // the method's name in the type library
        std::vector<UniqueVariant> args;  // in declaration order, converted
        std::vector<DISPID> named;        // the ids of the arguments that came by name, as sent
        HRESULT resolved = S_OK;          // why it could not be read, when it could not
    };

    TypedSink(REFIID events, WORD major) : events_(events), major_(major) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override;

    STDMETHODIMP GetTypeInfoCount(UINT* count) noexcept override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** out) noexcept override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override;
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* arg_error) noexcept override;

    HRESULT answer = S_OK;
    // Runs inside Invoke, after the event was recorded.
    std::function<void()> during_invoke;
    std::vector<Event> events;

private:
    HRESULT Resolve(DISPID id, DISPPARAMS* params, Event& event) const;

    IID events_;
    WORD major_;
};

// A page handler: every notification is noted as {name, args}; they answer E_NOTIMPL except those
// given an answer in `answers` (by name). PageHelpRequested sets *handled to `help_handled`.
class RecordingHandler final
    : public ComObject<RecordingHandler, TypeLibDispatch<IPropertyManagerPage2Handler9, sim::LoadHostApiTypeLib>> {
public:

    STDMETHODIMP PageActivated() noexcept override { return Note(L"PageActivated", {}); }
    STDMETHODIMP PageBeforeClose(long reason, VARIANT_BOOL* allow) noexcept override;
    STDMETHODIMP PageClosing(long reason) noexcept override { return Note(L"PageClosing", {N(reason)}); }
    STDMETHODIMP PageClosed(long reason) noexcept override { return Note(L"PageClosed", {N(reason)}); }
    STDMETHODIMP PageHelpRequested(VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PagePreviewRequested(VARIANT_BOOL*) noexcept override { return Note(L"PagePreviewRequested", {}); }
    STDMETHODIMP PageWhatsNewRequested() noexcept override { return Note(L"PageWhatsNewRequested", {}); }
    STDMETHODIMP PageUndoRequested() noexcept override { return Note(L"PageUndoRequested", {}); }
    STDMETHODIMP PageRedoRequested() noexcept override { return Note(L"PageRedoRequested", {}); }
    STDMETHODIMP PageNextPageRequested(VARIANT_BOOL*) noexcept override { return Note(L"PageNextPageRequested", {}); }
    STDMETHODIMP PagePreviousPageRequested(VARIANT_BOOL*) noexcept override {
        return Note(L"PagePreviousPageRequested", {});
    }
    STDMETHODIMP PageTabClicked(long id, VARIANT_BOOL*) noexcept override { return Note(L"PageTabClicked", {N(id)}); }
    STDMETHODIMP PageGroupExpanded(long id, VARIANT_BOOL e) noexcept override {
        return Note(L"PageGroupExpanded", {N(id), N(e)});
    }
    STDMETHODIMP PageGroupChecked(long id, VARIANT_BOOL c) noexcept override {
        return Note(L"PageGroupChecked", {N(id), N(c)});
    }
    STDMETHODIMP PageCheckboxToggled(long id, VARIANT_BOOL c) noexcept override {
        return Note(L"PageCheckboxToggled", {N(id), N(c)});
    }
    STDMETHODIMP PageOptionButtonChosen(long id) noexcept override { return Note(L"PageOptionButtonChosen", {N(id)}); }
    STDMETHODIMP PageButtonPressed(long id) noexcept override { return Note(L"PageButtonPressed", {N(id)}); }
    STDMETHODIMP PageControlNotified(long id) noexcept override { return Note(L"PageControlNotified", {N(id)}); }
    STDMETHODIMP PageTextChanged(long id, BSTR text) noexcept override {
        return Note(L"PageTextChanged", {N(id), text ? text : L"(null)"});
    }
    STDMETHODIMP PageNumberChanged(long id, double) noexcept override { return Note(L"PageNumberChanged", {N(id)}); }
    STDMETHODIMP PageNumberTrackingFinished(long id, double) noexcept override {
        return Note(L"PageNumberTrackingFinished", {N(id)});
    }
    STDMETHODIMP PageComboboxTextChanged(long id, BSTR) noexcept override {
        return Note(L"PageComboboxTextChanged", {N(id)});
    }
    STDMETHODIMP PageComboboxSelectionChanged(long id, long i) noexcept override {
        return Note(L"PageComboboxSelectionChanged", {N(id), N(i)});
    }
    STDMETHODIMP PageListboxSelectionChanged(long id, long i) noexcept override {
        return Note(L"PageListboxSelectionChanged", {N(id), N(i)});
    }
    STDMETHODIMP PageListboxItemDoubleClicked(long id, long i) noexcept override {
        return Note(L"PageListboxItemDoubleClicked", {N(id), N(i)});
    }
    STDMETHODIMP PageListboxRightClicked(long id, long i) noexcept override {
        return Note(L"PageListboxRightClicked", {N(id), N(i)});
    }
    STDMETHODIMP PageSliderPositionChanged(long id, double) noexcept override {
        return Note(L"PageSliderPositionChanged", {N(id)});
    }
    STDMETHODIMP PageSliderTrackingFinished(long id, double) noexcept override {
        return Note(L"PageSliderTrackingFinished", {N(id)});
    }
    STDMETHODIMP PageSelectionBoxFocusChanged(long id) noexcept override {
        return Note(L"PageSelectionBoxFocusChanged", {N(id)});
    }
    STDMETHODIMP PageSelectionBoxListChanged(long id, long n) noexcept override {
        return Note(L"PageSelectionBoxListChanged", {N(id), N(n)});
    }
    STDMETHODIMP PageSelectionSubmitted(long id, IDispatch*, long, BSTR, VARIANT_BOOL*) noexcept override {
        return Note(L"PageSelectionSubmitted", {N(id)});
    }
    STDMETHODIMP PageSelectionBoxCalloutCreated(long id) noexcept override {
        return Note(L"PageSelectionBoxCalloutCreated", {N(id)});
    }
    STDMETHODIMP PageSelectionBoxCalloutDestroyed(long id) noexcept override {
        return Note(L"PageSelectionBoxCalloutDestroyed", {N(id)});
    }
    STDMETHODIMP PageControlGainedFocus(long id) noexcept override { return Note(L"PageControlGainedFocus", {N(id)}); }
    STDMETHODIMP PageControlLostFocus(long id) noexcept override { return Note(L"PageControlLostFocus", {N(id)}); }
    STDMETHODIMP PageKeyPressed(long id, long, long, VARIANT_BOOL*) noexcept override {
        return Note(L"PageKeyPressed", {N(id)});
    }
    STDMETHODIMP PageContextMenuItemChosen(long id, long item) noexcept override {
        return Note(L"PageContextMenuItemChosen", {N(id), N(item)});
    }

    JournalEntries notes;
    std::vector<std::pair<std::wstring, HRESULT>> answers;
    // Run inside each notification, once it is noted: what a handler does from inside the call.
    std::function<void(const JournalEntry&)> during;
    VARIANT_BOOL help_handled = VARIANT_TRUE;
    VARIANT_BOOL allow_close = VARIANT_TRUE;

private:
    static std::wstring N(long value) { return std::to_wstring(value); }
    HRESULT Note(const wchar_t* name, std::vector<std::wstring> args) noexcept;
};

}  // namespace vrp::test
