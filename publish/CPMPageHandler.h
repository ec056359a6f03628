#pragma once
// The object the host sends the publish page's notifications to. It acts on four of them (help,
// the check boxes, the buttons) by handing them to the page's events, and answers E_NOTIMPL to
// every other one so that the host does what it does by default.
#include "com/ComObject.h"
#include "com/TypeLibDispatch.h"
#include "com/VtableOnlyDispatch.h"
#include "publish/PublishPageEvents.h"
#include "HostApi.h"
#include "VerranoPublisher.h"

#include <span>

namespace vrp {

class CPMPageHandler final
    : public ComObject<CPMPageHandler, TypeLibDispatch<IPMPageHandler>,
                       VtableOnlyDispatch<IPropertyManagerPage2Handler9>> {
public:
    CPMPageHandler() = default;

    // The page owner holds this handler; it clears the pointer before it lets go, so a host that
    // keeps the handler longer reaches nothing.
    void SetPageEvents(PublishPageEvents* events) noexcept { page_events_ = events; }

    // The notifications acted on
    STDMETHODIMP PageHelpRequested(VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PageCheckboxToggled(long controlId, VARIANT_BOOL checked) noexcept override;
    STDMETHODIMP PageButtonPressed(long controlId) noexcept override;
    STDMETHODIMP PageControlNotified(long controlId) noexcept override;

    // The others
    STDMETHODIMP PageActivated() noexcept override;
    STDMETHODIMP PageBeforeClose(long reason, VARIANT_BOOL* allowClose) noexcept override;
    STDMETHODIMP PageClosing(long reason) noexcept override;
    STDMETHODIMP PageClosed(long reason) noexcept override;
    STDMETHODIMP PagePreviewRequested(VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PageWhatsNewRequested() noexcept override;
    STDMETHODIMP PageUndoRequested() noexcept override;
    STDMETHODIMP PageRedoRequested() noexcept override;
    STDMETHODIMP PageNextPageRequested(VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PagePreviousPageRequested(VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PageTabClicked(long tabId, VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PageGroupExpanded(long groupId, VARIANT_BOOL expanded) noexcept override;
    STDMETHODIMP PageGroupChecked(long groupId, VARIANT_BOOL checked) noexcept override;
    STDMETHODIMP PageOptionButtonChosen(long controlId) noexcept override;
    STDMETHODIMP PageTextChanged(long controlId, BSTR text) noexcept override;
    STDMETHODIMP PageNumberChanged(long controlId, double value) noexcept override;
    STDMETHODIMP PageNumberTrackingFinished(long controlId, double value) noexcept override;
    STDMETHODIMP PageComboboxTextChanged(long controlId, BSTR text) noexcept override;
    STDMETHODIMP PageComboboxSelectionChanged(long controlId, long itemIndex) noexcept override;
    STDMETHODIMP PageListboxSelectionChanged(long controlId, long itemIndex) noexcept override;
    STDMETHODIMP PageListboxItemDoubleClicked(long controlId, long itemIndex) noexcept override;
    STDMETHODIMP PageListboxRightClicked(long controlId, long itemIndex) noexcept override;
    STDMETHODIMP PageSliderPositionChanged(long controlId, double value) noexcept override;
    STDMETHODIMP PageSliderTrackingFinished(long controlId, double value) noexcept override;
    STDMETHODIMP PageSelectionBoxFocusChanged(long controlId) noexcept override;
    STDMETHODIMP PageSelectionBoxListChanged(long controlId, long itemCount) noexcept override;
    STDMETHODIMP PageSelectionSubmitted(long controlId, IDispatch* selection, long selectionType, BSTR itemText,
                                        VARIANT_BOOL* accepted) noexcept override;
    STDMETHODIMP PageSelectionBoxCalloutCreated(long controlId) noexcept override;
    STDMETHODIMP PageSelectionBoxCalloutDestroyed(long controlId) noexcept override;
    STDMETHODIMP PageControlGainedFocus(long controlId) noexcept override;
    STDMETHODIMP PageControlLostFocus(long controlId) noexcept override;
    STDMETHODIMP PageKeyPressed(long controlId, long keyCode, long modifiers, VARIANT_BOOL* handled) noexcept override;
    STDMETHODIMP PageContextMenuItemChosen(long controlId, long menuItemId) noexcept override;

private:
    ~CPMPageHandler() override = default;

    PublishPageEvents* page_events_ = nullptr;  // borrowed: the page owner holds this handler
};

}  // namespace vrp
