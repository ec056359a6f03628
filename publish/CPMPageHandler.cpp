#include "publish/CPMPageHandler.h"

#include "com/ComErrors.h"
#include "support/Help.h"
#include "ui/MainWindow.h"

namespace vrp {

// The host's flag is an [out, retval]: it comes in undefined and must be no unless help was shown,
// whereas OpenHelp leaves a flag alone when there is no help file.
HRESULT CPMPageHandler::PageHelpRequested(VARIANT_BOOL* handled) noexcept {
    if (handled) *handled = VARIANT_FALSE;
    return OpenHelp(handled);
}

HRESULT CPMPageHandler::PageCheckboxToggled(long controlId, VARIANT_BOOL checked) noexcept {
    const page::Row* row = page::RowOf(controlId);
    if (page_events_ && row) page_events_->CheckboxToggled(*row, checked);
    return S_OK;
}

HRESULT CPMPageHandler::PageButtonPressed(long controlId) noexcept try {
    // The buttons show boxes and dialogs whose loops run the host's messages; a disconnection
    // from there must not take the page owner away while it is still at work.
    PublishPageEvents* const events = page_events_;
    if (!events) return S_OK;
    const ComPtr<IUnknown> keep_alive(events->LifetimeOwner());
    // Each button may show a box or dialog, which the host's window is to own.
    ui::OwnerWindowScope owner_window;
    if (const page::Row* row = page::RowOf(controlId)) events->ButtonPressed(row->role);
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

// The output box reports here; nothing is read before the Publish button asks for it.
HRESULT CPMPageHandler::PageControlNotified(long) noexcept { return S_OK; }

HRESULT CPMPageHandler::PageActivated() noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageBeforeClose(long, VARIANT_BOOL*) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageClosing(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageClosed(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PagePreviewRequested(VARIANT_BOOL*) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageWhatsNewRequested() noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageUndoRequested() noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageRedoRequested() noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageNextPageRequested(VARIANT_BOOL*) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PagePreviousPageRequested(VARIANT_BOOL*) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageTabClicked(long, VARIANT_BOOL*) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageGroupExpanded(long, VARIANT_BOOL) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageGroupChecked(long, VARIANT_BOOL) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageOptionButtonChosen(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageTextChanged(long, BSTR) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageNumberChanged(long, double) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageNumberTrackingFinished(long, double) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageComboboxTextChanged(long, BSTR) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageComboboxSelectionChanged(long, long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageListboxSelectionChanged(long, long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageListboxItemDoubleClicked(long, long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageListboxRightClicked(long, long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageSliderPositionChanged(long, double) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageSliderTrackingFinished(long, double) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageSelectionBoxFocusChanged(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageSelectionBoxListChanged(long, long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageSelectionSubmitted(long, IDispatch*, long, BSTR, VARIANT_BOOL*) noexcept {
    return E_NOTIMPL;
}
HRESULT CPMPageHandler::PageSelectionBoxCalloutCreated(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageSelectionBoxCalloutDestroyed(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageControlGainedFocus(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageControlLostFocus(long) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageKeyPressed(long, long, long, VARIANT_BOOL*) noexcept { return E_NOTIMPL; }
HRESULT CPMPageHandler::PageContextMenuItemChosen(long, long) noexcept { return E_NOTIMPL; }

}  // namespace vrp
