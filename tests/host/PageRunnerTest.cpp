// The page runner plays [page] steps on the page the add-in showed, as a host sends their
// notifications; the add-in may let go of the page from inside one of them.
#include "com/Strings.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/PageRunner.h"
#include "sim/ui/DialogAnswerer.h"
#include "tests/host/TestObjects.h"
#include "tests/support/RefCount.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::PageStep;
using testing::Contains;
using testing::HasSubstr;

PageStep Press(long control) {
    PageStep step;
    step.action = PageStep::Action::Press;
    step.control = control;
    return step;
}

// As an add-in that disconnects while it handles a button: it releases its page, groups and
// controls inside the notification. The host must not touch the page after the handler has
// returned unless it held the page itself.
TEST(PageRunner, APageTheHandlerLetsGoOfLivesUntilTheStepIsReportedAndTheRestIsLeftOut) {
    sim::HostModel model;
    const auto start = model.LiveObjects();
    ComPtr<RecordingHandler> handler = Make<RecordingHandler>();
    ComPtr<IHostPropertyManagerPage> page;
    long error = 0;
    ASSERT_EQ(S_OK, model.Application()->HostCreatePropertyManagerPage(MakeBstr(L"Verrano Publisher").get(), 2,
                                                                      handler.get(), &error, page.put()));
    ComPtr<IHostPageGroup> group;
    ASSERT_EQ(S_OK, page->HostAddPageGroup(1, MakeBstr(L"Output").get(), 12, group.put()));
    ComPtr<IDispatch> text_box;
    ASSERT_EQ(S_OK, group->HostAddGroupControl(5, 5, MakeBstr(L"").get(), 1, 3, nullptr, text_box.put()));
    long shown = -1;
    ASSERT_EQ(S_OK, page->HostShowPage(&shown));

    handler->during = [&](const JournalEntry& note) {
        if (note.op != L"PageButtonPressed") return;
        text_box = nullptr;
        group = nullptr;
        page = nullptr;
    };
    std::vector<std::wstring> lines;
    bool page_alive_at_report = false;
    const auto print = [&](const std::wstring& line) {
        lines.push_back(line);
        if (line.starts_with(L"  handler:")) page_alive_at_report = model.Page() != nullptr;
    };
    sim::DialogAnswerer dialogs(print);
    sim::PageRunner runner(model, dialogs, L"C:\\", L"C:\\nowhere\\viewer-journal.txt", print);

    EXPECT_EQ(1, runner.Run({{Press(16), Press(17)}})) << "the second press finds no page";
    EXPECT_TRUE(page_alive_at_report) << "the host held the page while it reported the step";
    EXPECT_THAT(lines, Contains(HasSubstr(L"the page is not shown; the step is left out")));
    EXPECT_EQ(1, std::count_if(handler->notes.begin(), handler->notes.end(),
                               [](const JournalEntry& note) { return note.op == L"PageButtonPressed"; }));
    EXPECT_EQ(nullptr, model.Page()) << "gone with the host's hold";
    EXPECT_EQ(start, model.LiveObjects());
    ExpectRef(handler.get(), 1);
}

}  // namespace
}  // namespace vrp::test
