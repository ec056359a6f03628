#pragma once
// The host's publish page as the add-in sees it: built once from the page table, then filled and
// read by role. It holds every group and control the host gave it in one map by id, so letting
// go of them is one clear(). It knows nothing of publishing; its owner says what to show.
#include "com/ComPtr.h"
#include "HostApi.h"
#include "PageTable.h"
#include "VerranoPublisher.h"

#include <map>
#include <string>

namespace vrp {

// A text box's text; empty when there is no box or the host does not answer.
std::wstring TextboxText(IHostPageTextbox* box);

class PublishPageView {
public:
    PublishPageView() = default;
    PublishPageView(const PublishPageView&) = delete;
    PublishPageView& operator=(const PublishPageView&) = delete;

    // Asks the host (borrowed) for the page; false when it makes none.
    bool CreatePage(ISldWorks* host, IPMPageHandler* handler);
    // Every row of the table, in order, on the page made. bitmaps (borrowed) writes the bitmap
    // buttons' images; without one they have none.
    void BuildControls(IBitmapHandler* bitmaps);

    IHostPropertyManagerPage* Page() const noexcept { return page_.get(); }
    // The control of a role as the interface of its kind; null when the host did not make it or
    // the role's row is of another kind.
    IHostPageTextbox* Textbox(page::Role role) const noexcept {
        return As<IHostPageTextbox>(role, page::Kind::Textbox);
    }
    IHostPageCheckbox* Checkbox(page::Role role) const noexcept {
        return As<IHostPageCheckbox>(role, page::Kind::Checkbox);
    }
    IHostPageLabel* Label(page::Role role) const noexcept { return As<IHostPageLabel>(role, page::Kind::Label); }
    IHostPageListbox* Listbox(page::Role role) const noexcept {
        return As<IHostPageListbox>(role, page::Kind::Listbox);
    }

    std::wstring Text(page::Role role) const { return TextboxText(Textbox(role)); }
    void SetText(page::Role role, const std::wstring& text) const;
    void SetCaption(page::Role role, const std::wstring& text) const;
    void SetChecked(page::Role role, VARIANT_BOOL checked) const;
    // The host keeps a list box's items while the page is closed and shown again.
    void EmptyList(page::Role role) const;

    void OperationWithZero() const;
    void Show() const;
    void Close(long reason) const;
    // Lets go of every control, group and the page itself.
    void Release() noexcept;

private:
    void AddRow(const page::Row& row, IBitmapHandler* bitmaps);
    ComPtr<IDispatch> AddItem(const page::Row& row) const;

    // Each control is kept as the interface of its kind, seen through IDispatch, which every
    // one of them derives from: the typed pointer is the same one, without another query.
    template <class I>
    I* As(page::Role role, page::Kind kind) const noexcept {
        if (page::RowFor(role).kind != kind) return nullptr;
        const auto found = items_.find(page::IdOf(role));
        return found == items_.end() ? nullptr : static_cast<I*>(found->second.get());
    }

    ComPtr<IHostPropertyManagerPage> page_;
    std::map<long, ComPtr<IDispatch>> items_;  // by id: the groups and controls of the table
};

// Deletes every item of a list box (borrowed), however many the host kept.
void EmptyListbox(IHostPageListbox* list);

}  // namespace vrp
