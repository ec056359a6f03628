// The page view: makes the host's groups and controls from the page table, keeps them by id, and
// sets and reads them by role for the page owner.
#include "publish/PublishPageView.h"

#include "com/ResultPolicy.h"
#include "com/Strings.h"
#include "support/ResourceLibraryScope.h"
#include "ResourceIds.h"

#include <climits>

namespace vrp {
namespace {

using page::Kind;
using page::Row;

// caption 0 is a caption of zero length; tip 0 passes no tip.
UniqueBstr CaptionOf(const Row& row) { return MakeBstr(row.caption ? LoadResourceString(row.caption) : L""); }
UniqueBstr TipOf(const Row& row) { return row.tip ? MakeBstr(LoadResourceString(row.tip)) : UniqueBstr(); }

// Hands the reference over, seen through the IDispatch every page interface derives from.
template <class I>
ComPtr<IDispatch> AsDispatch(ComPtr<I> typed) {
    ComPtr<IDispatch> dispatch;
    dispatch.attach(typed.detach());
    return dispatch;
}

template <class I>
ComPtr<IDispatch> Typed(IDispatch* item) {
    return AsDispatch(TryQuery<I>(item));
}

// The control as the interface of its kind (null when it has none), kept as IDispatch.
ComPtr<IDispatch> AsKind(IDispatch* item, Kind kind) {
    switch (kind) {
    case Kind::Label: return Typed<IHostPageLabel>(item);
    case Kind::Checkbox: return Typed<IHostPageCheckbox>(item);
    case Kind::Button: return Typed<IHostPageButton>(item);
    case Kind::Textbox: return Typed<IHostPageTextbox>(item);
    case Kind::Listbox: return Typed<IHostPageListbox>(item);
    case Kind::BitmapButton: return Typed<IHostPageBitmapButton>(item);
    case Kind::Group: break;
    }
    return {};
}

// The host lays the page out itself and draws a control it was not told where to put where it
// likes: a refused placement leaves a page that works, so a refusal is only traced.
void Place(IDispatch* item, const Row& row) {
    const page::Placement& place = row.placement;
    auto* control = static_cast<IHostPageControl*>(item);
    if (place.left) TraceIfFailed(control->HostSetControlLeft(*place.left), L"HostSetControlLeft");
    if (place.top) TraceIfFailed(control->HostSetControlTop(*place.top), L"HostSetControlTop");
    if (place.width) TraceIfFailed(control->HostSetControlWidth(*place.width), L"HostSetControlWidth");
    if (place.list_height && row.kind == Kind::Listbox)
        TraceIfFailed(static_cast<IHostPageListbox*>(item)->HostSetListboxHeight(*place.list_height),
                      L"HostSetListboxHeight");
    if (place.integer_option)
        TraceIfFailed(control->HostSetControlIntegerOption(*place.integer_option), L"HostSetControlIntegerOption");
}

// A button without images still works: it shows its caption, and its tip says what it does. A
// bitmap the handler cannot write leaves no file name, and the host draws the button plain.
void SetImages(IHostPageBitmapButton* button, IBitmapHandler* bitmaps, UINT bitmap) {
    if (!button || !bitmaps) return;
    UniqueBstr file;
    TraceIfFailed(bitmaps->CreateBitmapFileFromResource(bitmap, file.put()), L"CreateBitmapFileFromResource");
    VARIANT_BOOL accepted = VARIANT_FALSE;
    TraceIfFailed(button->HostSetBitmapButtonImages(file.get(), file.get(), file.get(), &accepted),
                  L"HostSetBitmapButtonImages");
}

}  // namespace

std::wstring TextboxText(IHostPageTextbox* box) {
    UniqueBstr text;
    if (!box || FAILED(box->HostGetTextboxText(text.put()))) return {};
    return ToWstring(text.get());
}

bool PublishPageView::CreatePage(ISldWorks* host, IPMPageHandler* handler) {
    UniqueBstr title = MakeBstr(LoadResourceString(IDS_TITLE));
    long error_code = 0;  // the host's reason when it makes no page; only the page itself counts
    TraceIfFailed(
        host->HostCreatePropertyManagerPage(title.get(), page::kPageOptions, handler, &error_code, page_.put()),
        L"HostCreatePropertyManagerPage");
    return bool(page_);
}

void PublishPageView::BuildControls(IBitmapHandler* bitmaps) {
    if (!page_) return;
    for (const Row& row : page::Rows()) AddRow(row, bitmaps);
}

void PublishPageView::AddRow(const Row& row, IBitmapHandler* bitmaps) {
    ComPtr<IDispatch> item = AddItem(row);
    if (!item) return;
    if (row.kind != Kind::Group) Place(item.get(), row);
    if (row.kind == Kind::BitmapButton) SetImages(static_cast<IHostPageBitmapButton*>(item.get()), bitmaps, row.bitmap);
    items_[row.id] = std::move(item);
}

// A group or control the host did not make stays out of the map: the page works without it,
// and whoever asks for it by role finds none.
ComPtr<IDispatch> PublishPageView::AddItem(const Row& row) const {
    if (row.kind == Kind::Group) {
        ComPtr<IHostPageGroup> group;
        if (FAILED(page_->HostAddPageGroup(row.id, CaptionOf(row).get(), row.options, group.put()))) return {};
        return AsDispatch(std::move(group));
    }
    const long kind = static_cast<long>(row.kind);
    const long alignment = static_cast<long>(row.alignment);
    ComPtr<IDispatch> control;
    HRESULT added = E_FAIL;
    if (row.group == page::kOnPage) {
        added = page_->HostAddPageControl(row.id, kind, CaptionOf(row).get(), alignment, row.options, TipOf(row).get(),
                                          control.put());
    } else {
        const auto group = items_.find(row.group);
        if (group == items_.end()) return {};
        added = static_cast<IHostPageGroup*>(group->second.get())
                    ->HostAddGroupControl(row.id, kind, CaptionOf(row).get(), alignment, row.options,
                                          TipOf(row).get(), control.put());
    }
    if (FAILED(added)) return {};
    return AsKind(control.get(), row.kind);
}

void PublishPageView::SetText(page::Role role, const std::wstring& text) const {
    // The host shows what it holds; a text it refused is not one this page can do more about.
    if (IHostPageTextbox* box = Textbox(role))
        TraceIfFailed(box->HostSetTextboxText(MakeBstr(text).get()), L"HostSetTextboxText");
}

void PublishPageView::SetCaption(page::Role role, const std::wstring& text) const {
    if (IHostPageLabel* label = Label(role))
        TraceIfFailed(label->HostSetLabelCaption(MakeBstr(text).get()), L"HostSetLabelCaption");
}

void PublishPageView::SetChecked(page::Role role, VARIANT_BOOL checked) const {
    // The choice the publish uses is the add-in's own, kept apart from the box's state.
    if (IHostPageCheckbox* box = Checkbox(role))
        TraceIfFailed(box->HostSetCheckboxState(checked), L"HostSetCheckboxState");
}

void PublishPageView::EmptyList(page::Role role) const {
    if (IHostPageListbox* list = Listbox(role)) EmptyListbox(list);
}

// The first deletion tells how many items are left; the rest go from the end, where a list box
// moves nothing up. Each answer must name fewer items than the one before, so a host that
// answers oddly cannot keep this going.
void EmptyListbox(IHostPageListbox* list) {
    long previous = LONG_MAX;
    for (long index = 0;;) {
        long left = -1;
        if (FAILED(list->HostListboxDeleteItem(index, &left)) || left <= 0 || left >= previous) return;
        previous = left;
        index = left - 1;
    }
}

void PublishPageView::OperationWithZero() const {
    // The host's own bookkeeping before the page is shown; the page works whatever it answers.
    long ignored = 0;
    if (page_) IgnoreResult(page_->HostPageOperationWithZero(0, &ignored), "bookkeeping the page does not depend on");
}

void PublishPageView::Show() const {
    // A page the host does not show leaves nothing for the add-in to do: the user runs the
    // command again.
    long shown = 0;
    if (page_) TraceIfFailed(page_->HostShowPage(&shown), L"HostShowPage");
}

void PublishPageView::Close(long reason) const {
    // Closing is the host's business from here on; a page it keeps open the user closes.
    long closed = 0;
    if (page_) IgnoreResult(page_->HostClosePage(reason, &closed), "a page the host keeps open the user closes");
}

void PublishPageView::Release() noexcept {
    items_.clear();
    page_.reset();
}

}  // namespace vrp
