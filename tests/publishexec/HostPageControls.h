#pragma once
// The three controls of the host's publish page that the publish units use (the page itself,
// the output text box, the reference list box), made by the host stand-in as the page owner
// makes them. The destructor checks that the units left no host reference behind.
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "resources/PageTable.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"

#include "HostApi.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vrp::test {

using page::IdOf;
using page::Role;

// The name the host stand-in's journal gives a control ("control:19").
inline std::wstring ControlTarget(Role role) { return L"control:" + std::to_wstring(IdOf(role)); }

class HostPageControls {
public:
    HostPageControls() {
        long error = 0;
        EXPECT_EQ(S_OK, model.Application()->HostCreatePropertyManagerPage(MakeBstr(L"Verrano Publisher").get(), 2,
                                                                          nullptr, &error, page.put()));
        {
            ComPtr<IHostPageGroup> output, references;
            EXPECT_EQ(S_OK,
                      page->HostAddPageGroup(IdOf(Role::OutputGroup), MakeBstr(L"Output").get(), 12, output.put()));
            EXPECT_EQ(S_OK, page->HostAddPageGroup(IdOf(Role::ReferenceGroup), MakeBstr(L"References").get(), 12,
                                                   references.put()));
            output_box = Control<IHostPageTextbox>(output.get(), Role::OutputFile);
            list = Control<IHostPageListbox>(references.get(), Role::ReferenceList);
        }
        long shown = 0;
        EXPECT_EQ(S_OK, page->HostShowPage(&shown));
        baseline_ = model.OutsideReferences();
        model.ClearJournal();
    }
    ~HostPageControls() {
        EXPECT_EQ(model.OutsideReferences(), baseline_) << "a host reference was taken and not given back";
    }
    HostPageControls(const HostPageControls&) = delete;
    HostPageControls& operator=(const HostPageControls&) = delete;

    sim::HostPage* Page() const { return model.Page(); }
    sim::HostPageControl* ListControl() const { return model.PageControl(IdOf(Role::ReferenceList)); }

    void SetOutputText(const std::wstring& text) {
        model.PageControl(IdOf(Role::OutputFile))->UserSetsText(text);
    }
    // Items put into the reference list box as the user left them, without a journal entry.
    void FillList(const std::vector<std::wstring>& items, long selection) {
        for (const std::wstring& item : items) {
            long at = 0;
            EXPECT_EQ(S_OK, list->HostListboxInsertItem(static_cast<long>(ListControl()->Items().size()),
                                                        MakeBstr(item).get(), &at));
        }
        ListControl()->UserSelects(selection);
        model.ClearJournal();
    }
    // The list box calls since the last look, by name and arguments.
    JournalEntries ListJournal() {
        JournalEntries calls = model.JournalOn(ControlTarget(Role::ReferenceList));
        model.ClearJournal();
        return calls;
    }

    sim::HostModel model;
    ComPtr<IHostPropertyManagerPage> page;
    ComPtr<IHostPageTextbox> output_box;
    ComPtr<IHostPageListbox> list;

private:
    template <class I>
    ComPtr<I> Control(IHostPageGroup* group, Role role) {
        const page::Row& row = page::RowFor(role);
        ComPtr<IDispatch> control;
        EXPECT_EQ(S_OK, group->HostAddGroupControl(row.id, static_cast<long>(row.kind), MakeBstr(L"").get(), 1, 3,
                                                   nullptr, control.put()));
        ComPtr<I> typed;
        if (control) {
            EXPECT_EQ(S_OK, control.query(typed));
        }
        return typed;
    }

    std::map<std::wstring, ULONG> baseline_;
};

}  // namespace vrp::test
