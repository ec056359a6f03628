// The PropertyManager page of the host stand-in: groups and controls that keep their state,
// controls that answer only the interface of their kind, the notifications the page sends its
// handler, and a page that lives exactly as long as its holder keeps it.
#include "com/Strings.h"
#include "com/Variant.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"
#include "sim/host/HostPageGroup.h"
#include "sim/host/HostTypeLibrary.h"
#include "tests/host/TestObjects.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/RefCount.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::ControlKind;
using sim::HostModel;
using sim::HostPage;
using sim::HostPageControl;

// The tests drive one page from two sides: through its COM interfaces, as an outside caller would,
// and through the host's own objects that the model hands out. They then compare what one side
// wrote with what the other side sees, and check the notes the handler recorded. This fixture
// gives most tests a fresh model, a recording handler and one empty page; the last two tests build
// their own, because they need another kind of handler or exact control over reference counts.
struct PageFixture {
    // Members are destroyed in reverse order, so the page is released first, then the handler, and
    // the model goes last.
    HostModel model;
    ComPtr<RecordingHandler> handler = Make<RecordingHandler>();
    ComPtr<IHostPropertyManagerPage> page;

    PageFixture() {
        // Starts at a value other than 0, so the check below also proves that the call wrote its
        // error code.
        long error = -1;
        // The temporary string lives until the end of the full statement, which covers the whole
        // call. The checks are EXPECT because ASSERT cannot return from a constructor; a failed
        // creation is reported but the test body still runs.
        EXPECT_EQ(S_OK, model.Application()->HostCreatePropertyManagerPage(MakeBstr(L"Verrano Publisher").get(), 2,
                                                                          handler.get(), &error, page.put()));
        EXPECT_EQ(0, error);
    }

    ComPtr<IHostPageGroup> Group(long id) {
        ComPtr<IHostPageGroup> group;
        EXPECT_EQ(S_OK, page->HostAddPageGroup(id, MakeBstr(L"Group").get(), 12, group.put()));
        return group;
    }

    template <class I>
    ComPtr<I> Control(IHostPageGroup* group, long id, ControlKind kind, const wchar_t* caption = L"",
                      const wchar_t* tip = nullptr) {
        ComPtr<IDispatch> control;
        // A null tip must reach the host as a null string and an empty tip as an empty one,
        // because the host keeps them apart: the first is read back as no value, the second as an
        // empty text.
        UniqueBstr tip_text = tip ? MakeBstr(tip) : UniqueBstr();
        EXPECT_EQ(S_OK, group->HostAddGroupControl(id, static_cast<long>(kind), MakeBstr(caption).get(), 1, 3,
                                                   tip_text.get(), control.put()));
        ComPtr<I> typed;
        // S_OK alone does not promise a control, since an unknown kind succeeds with a null
        // pointer, so the query needs this guard.
        if (control) {
            EXPECT_EQ(S_OK, control.query(typed));
        }
        return typed;
    }

    // A plain pointer that holds no reference. The model answers null once the page is released,
    // so don't use a pointer fetched earlier beyond the life of the page member.
    HostPage* Page() const { return model.Page(); }
};

// The ids and groups are deliberately out of step with the order of creation: control 5 goes into
// group 2 first, then control 10 into group 1, then control 0 straight onto the page. A list
// sorted by id or gathered by group would fail the checks.
TEST(HostPage, KeepsItsGroupsAndControlsInTheOrderTheyWereMade) {
    PageFixture f;
    ComPtr<IHostPageGroup> first = f.Group(1);
    ComPtr<IHostPageGroup> second = f.Group(2);
    // The returned reference is dropped at once, yet the control is found again below, so the
    // group must keep its own.
    f.Control<IHostPageTextbox>(second.get(), 5, ControlKind::Textbox, L"Output", L"");
    f.Control<IHostPageLabel>(first.get(), 10, ControlKind::Label, L"", nullptr);
    ComPtr<IDispatch> button;
    // The raw kind 3 is read back below as ControlKind::Button.
    ASSERT_EQ(S_OK, f.page->HostAddPageControl(0, 3, MakeBstr(L"Publish").get(), 2, 3, nullptr, button.put()));

    HostPage* page = f.Page();
    ASSERT_TRUE(page);
    EXPECT_EQ(L"Verrano Publisher", page->Title());
    EXPECT_EQ(2, page->Options());
    // ASSERT rather than EXPECT, because the following lines index into the list.
    ASSERT_EQ(2u, page->Groups().size());
    EXPECT_EQ(2, page->Groups()[1]->Id());
    ASSERT_EQ(3u, page->Controls().size());
    const auto& controls = page->Controls();
    EXPECT_EQ(5, controls[0]->Id());
    EXPECT_EQ(L"pagegroup:2", controls[0]->Setup().parent);
    EXPECT_EQ(std::optional<std::wstring>(L""), controls[0]->Setup().tip) << "an empty tip is a tip";
    EXPECT_EQ(std::nullopt, controls[1]->Setup().tip) << "a null tip is none";
    EXPECT_EQ(L"page", controls[2]->Setup().parent);
    EXPECT_EQ(ControlKind::Button, controls[2]->Kind());
    // The lookup by id returns the very object in the list, and 0 is an id like others.
    EXPECT_EQ(controls[2], f.model.PageControl(0));
}

// Asks a control of each of the six kinds for all six kind interfaces. One answer in each row of
// six must succeed, the other five must be refused.
TEST(HostPage, ControlsAnswerOnlyTheInterfaceOfTheirKind) {
    const IID* kinds[] = {&IID_IHostPageLabel, &IID_IHostPageCheckbox, &IID_IHostPageButton,
                          &IID_IHostPageTextbox, &IID_IHostPageListbox, &IID_IHostPageBitmapButton};
    const struct {
        ControlKind kind;
        const IID* own;
    } cases[] = {{ControlKind::Label, &IID_IHostPageLabel},       {ControlKind::Checkbox, &IID_IHostPageCheckbox},
                 {ControlKind::Button, &IID_IHostPageButton},     {ControlKind::Textbox, &IID_IHostPageTextbox},
                 {ControlKind::Listbox, &IID_IHostPageListbox},   {ControlKind::BitmapButton, &IID_IHostPageBitmapButton}};
    PageFixture f;
    ComPtr<IHostPageGroup> group = f.Group(1);
    long id = 100;
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<long>(c.kind));
        ComPtr<IDispatch> control;
        ASSERT_EQ(S_OK, group->HostAddGroupControl(++id, static_cast<long>(c.kind), nullptr, 1, 3, nullptr, control.put()));
        ASSERT_TRUE(control);
        for (const IID* kind : kinds) {
            ComPtr<IUnknown> answer;
            // The IIDs are compared by address, which works because both tables point at the same
            // IID objects.
            EXPECT_EQ(kind == c.own ? S_OK : E_NOINTERFACE, control->QueryInterface(*kind, answer.put_void()));
        }
        // The common control interface is answered whatever the kind.
        ComPtr<IHostPageControl> common;
        EXPECT_EQ(S_OK, control.query(common));
        // COM requires that asking for IUnknown gives the same pointer from whichever interface of
        // an object one starts; this shows that both pointers belong to one object.
        ComPtr<IUnknown> identity_a, identity_b;
        control->QueryInterface(IID_IUnknown, identity_a.put_void());
        common->QueryInterface(IID_IUnknown, identity_b.put_void());
        EXPECT_EQ(identity_a.get(), identity_b.get());
    }
    // A kind the host does not have makes no control.
    ComPtr<IDispatch> none;
    EXPECT_EQ(S_OK, group->HostAddGroupControl(200, 4, nullptr, 1, 3, nullptr, none.put()));
    EXPECT_FALSE(none);
}

TEST(HostPage, ControlsKeepTheirGeometryTextsAndStates) {
    PageFixture f;
    ComPtr<IHostPageGroup> group = f.Group(1);
    auto text = f.Control<IHostPageTextbox>(group.get(), 5, ControlKind::Textbox);
    auto check = f.Control<IHostPageCheckbox>(group.get(), 8, ControlKind::Checkbox, L"Controller");
    auto label = f.Control<IHostPageLabel>(group.get(), 10, ControlKind::Label, L"initial");
    // Zero is chosen on purpose: a left edge set to 0 must read as 0, while the top edge, never
    // set on this control, must read as no value.
    text->HostSetControlLeft(0);
    text->HostSetControlWidth(76);
    text->HostSetTextboxText(MakeBstr(L"C:\\Jobs\\Bracket-Mill3Axis.txvrpkg").get());
    check->HostSetControlTop(18);
    check->HostSetControlIntegerOption(1);

    HostPageControl* kept_label = f.model.PageControl(10);
    EXPECT_EQ(L"initial", kept_label->LabelText());
    label->HostSetLabelCaption(MakeBstr(L"( Fanuc )").get());
    EXPECT_EQ(L"( Fanuc )", kept_label->LabelText());
    // Setup holds what the control was created with and does not follow later changes; the current
    // caption is in LabelText.
    EXPECT_EQ(L"initial", kept_label->Setup().caption);

    HostPageControl* kept_text = f.model.PageControl(5);
    EXPECT_EQ(std::optional<long>(0), kept_text->Left());
    EXPECT_EQ(std::nullopt, kept_text->Top());
    EXPECT_EQ(std::optional<long>(76), kept_text->Width());
    // The getter hands out a string that the caller owns, hence the explicit free after the
    // comparison.
    BSTR read = nullptr;
    EXPECT_EQ(S_OK, text->HostGetTextboxText(&read));
    EXPECT_EQ(L"C:\\Jobs\\Bracket-Mill3Axis.txvrpkg", ToWstring(read));
    ::SysFreeString(read);

    HostPageControl* kept_check = f.model.PageControl(8);
    // A new checkbox already has the state false, unlike the geometry, which has no value until it
    // is set.
    EXPECT_EQ(std::optional<bool>(false), kept_check->Checked());
    check->HostSetCheckboxState(VARIANT_TRUE);
    EXPECT_EQ(std::optional<bool>(true), kept_check->Checked());
    EXPECT_EQ(std::optional<long>(18), kept_check->Top());
    EXPECT_EQ(std::optional<long>(1), kept_check->IntegerOption());
}

TEST(HostPage, ListboxKeepsItsItemsAndTheSelectionFollowsTheItem) {
    PageFixture f;
    ComPtr<IHostPageGroup> group = f.Group(15);
    auto list = f.Control<IHostPageListbox>(group.get(), 19, ControlKind::Listbox);
    HostPageControl* kept = f.model.PageControl(19);
    list->HostSetListboxHeight(100);
    EXPECT_EQ(std::optional<long>(100), kept->ListboxHeight());

    // Items arrive in a variant holding either one string, as here, or an array of strings, as in
    // the second call.
    UniqueVariant one;
    V_VT(one.get()) = VT_BSTR;
    V_BSTR(one.get()) = ::SysAllocString(L"a.pdf");
    VARIANT_BOOL added = VARIANT_FALSE;
    EXPECT_EQ(S_OK, list->HostListboxAddItems(*one.get(), &added));
    EXPECT_EQ(VARIANT_TRUE, added);
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_BSTR, 0, 2);
    LONG i = 0;
    // SafeArrayPutElement copies the string, so b and c stay owned here and are freed separately
    // from the array.
    UniqueBstr b = MakeBstr(L"b.pdf"), c = MakeBstr(L"c.pdf");
    ::SafeArrayPutElement(array, &i, b.get());
    i = 1;
    ::SafeArrayPutElement(array, &i, c.get());
    UniqueVariant two;
    V_VT(two.get()) = VT_ARRAY | VT_BSTR;
    V_ARRAY(two.get()) = array;
    EXPECT_EQ(S_OK, list->HostListboxAddItems(*two.get(), &added));
    EXPECT_EQ((std::vector<std::wstring>{L"a.pdf", L"b.pdf", L"c.pdf"}), kept->Items());

    // Adding items selects none of them, and no selection reads as -1; the start value 0 would
    // expose a call that wrote nothing.
    long selection = 0;
    list->HostListboxGetSelection(&selection);
    EXPECT_EQ(-1, selection);

    // The rows build on each other: each starts from the items the row before left behind, so they
    // cannot be reordered alone. In the first, c.pdf is selected at 2; deleting index 0 leaves two
    // items and moves the selection to 1, still on c.pdf. In the third, b.pdf is selected at 0 and
    // an insert at 0 pushes it to 1.
    const struct {
        const char* label;
        long select;
        bool insert;  // else delete
        long index;
        HRESULT hr;
        // An insert answers the index of the new item, or -1 when refused. A delete answers the
        // number of items left, which after a refusal is the unchanged count, 3 in the last row.
        long answer;
        std::vector<std::wstring> items;
        long selection;
    } steps[] = {
        {"delete before the selection", 2, false, 0, S_OK, 2, {L"b.pdf", L"c.pdf"}, 1},
        {"delete the selection", 1, false, 1, S_OK, 1, {L"b.pdf"}, -1},
        {"insert before the selection", 0, true, 0, S_OK, 0, {L"x.pdf", L"b.pdf"}, 1},
        {"insert at the end", 0, true, 2, S_OK, 2, {L"x.pdf", L"b.pdf", L"x.pdf"}, 0},
        {"insert past the end", 0, true, 4, E_INVALIDARG, -1, {L"x.pdf", L"b.pdf", L"x.pdf"}, 0},
        {"delete a negative index", 0, false, -1, E_INVALIDARG, 3, {L"x.pdf", L"b.pdf", L"x.pdf"}, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        f.Page()->SelectListboxItem(19, step.select);
        // A value no step expects, so a refused call that left its answer unwritten would show.
        long answer = 12345;
        const HRESULT hr = step.insert ? list->HostListboxInsertItem(step.index, MakeBstr(L"x.pdf").get(), &answer)
                                       : list->HostListboxDeleteItem(step.index, &answer);
        EXPECT_EQ(step.hr, hr);
        EXPECT_EQ(step.answer, answer);
        EXPECT_EQ(step.items, kept->Items());
        list->HostListboxGetSelection(&selection);
        EXPECT_EQ(step.selection, selection);
    }

    // A number is neither a string nor an array of strings, so it is refused by both the return
    // code and the flag.
    UniqueVariant number;
    V_VT(number.get()) = VT_I4;
    V_I4(number.get()) = 1;
    EXPECT_EQ(E_INVALIDARG, list->HostListboxAddItems(*number.get(), &added));
    EXPECT_EQ(VARIANT_FALSE, added);
}

TEST(HostPage, BitmapButtonAcceptsOnlyImagesThatExist) {
    PageFixture f;
    ComPtr<IHostPageGroup> group = f.Group(15);
    auto button = f.Control<IHostPageBitmapButton>(group.get(), 16, ControlKind::BitmapButton, L"Add", L"Add");
    // The type library serves as a file that exists, and its name with a suffix as one that does
    // not.
    const std::wstring present = sim::HostApiTypeLibPath();
    const std::wstring missing = present + L".missing";
    const struct {
        std::wstring normal, pressed, disabled;
        VARIANT_BOOL accepted;
    } cases[] = {{present, present, present, VARIANT_TRUE},
                 {present, missing, present, VARIANT_FALSE},
                 {L"", L"", L"", VARIANT_FALSE}};
    for (const auto& c : cases) {
        // Neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so each case proves that the flag was
        // written.
        VARIANT_BOOL accepted = 7;
        // Refused images are reported through the flag alone; the call itself still returns S_OK.
        // One missing path of the three is enough for a refusal.
        EXPECT_EQ(S_OK, button->HostSetBitmapButtonImages(MakeBstr(c.normal).get(), MakeBstr(c.pressed).get(),
                                                         MakeBstr(c.disabled).get(), &accepted));
        EXPECT_EQ(c.accepted, accepted);
        // The three paths are recorded even when they were refused.
        EXPECT_EQ((std::vector<std::wstring>{c.normal, c.pressed, c.disabled}), f.model.PageControl(16)->Images());
    }
}

TEST(HostPage, UserActionsChangeTheControlAndReachTheHandler) {
    PageFixture f;
    ComPtr<IHostPageGroup> group = f.Group(2);
    f.Control<IHostPageCheckbox>(group.get(), 8, ControlKind::Checkbox);
    f.Control<IHostPageTextbox>(group.get(), 5, ControlKind::Textbox);
    f.Control<IHostPageListbox>(group.get(), 19, ControlKind::Listbox);
    // The handler returns S_OK for the notifications named here. Those left out are still noted,
    // but the caller gets E_NOTIMPL, as the checkbox below shows.
    f.handler->answers = {{L"PageButtonPressed", S_OK}, {L"PageHelpRequested", S_OK}};
    HostPage* page = f.Page();

    // No control has the id 6; the press reaches the handler all the same.
    EXPECT_EQ(S_OK, page->PressButton(6));
    // The handler's E_NOTIMPL is passed back, but it does not undo the toggle: the box is checked
    // afterwards.
    EXPECT_EQ(E_NOTIMPL, page->ToggleCheckbox(8, true));
    EXPECT_EQ(std::optional<bool>(true), f.model.PageControl(8)->Checked());
    VARIANT_BOOL handled = VARIANT_FALSE;
    EXPECT_EQ(S_OK, page->RequestHelp(&handled));
    EXPECT_EQ(VARIANT_TRUE, handled);
    page->NotifyControl(5);
    page->ChangeText(5, L"D:\\Out.txvrpkg");
    EXPECT_EQ(L"D:\\Out.txvrpkg", f.model.PageControl(5)->Text());
    page->SelectListboxItem(19, -1);

    // The journal holds arguments as text, so the checked state appears as -1, the value of
    // VARIANT_TRUE.
    EXPECT_THAT(f.handler->notes, JournalIs({{L"PageButtonPressed", {L"6"}},
                                             {L"PageCheckboxToggled", {L"8", L"-1"}},
                                             {L"PageHelpRequested", {}},
                                             {L"PageControlNotified", {L"5"}},
                                             {L"PageTextChanged", {L"5", L"D:\\Out.txvrpkg"}},
                                             {L"PageListboxSelectionChanged", {L"19", L"-1"}}}));
}

TEST(HostPage, ShowingAndClosingSendActivationAndClosingNotifications) {
    PageFixture f;
    HostPage* page = f.Page();
    long result = -1;
    EXPECT_EQ(S_OK, f.page->HostShowPage(&result));
    EXPECT_EQ(0, result);
    EXPECT_TRUE(page->Shown());
    EXPECT_EQ(S_OK, f.page->HostClosePage(0, &result));
    EXPECT_FALSE(page->Shown());
    // Closing a page that is not shown changes nothing the handler hears of.
    EXPECT_EQ(S_OK, f.page->HostClosePage(1, &result));
    // Both calls are counted, including the one that found the page already closed, and the last
    // accept value comes from that second call. The journal still has a single closing pair.
    EXPECT_EQ(2, page->CloseCount());
    EXPECT_EQ(std::optional<long>(1), page->LastCloseAccept());
    EXPECT_THAT(f.handler->notes, JournalIs({{L"PageActivated", {}}, {L"PageClosing", {L"2"}}, {L"PageClosed", {L"2"}}}));

    // The user's close asks first; a handler that says no keeps the page open.
    f.page->HostShowPage(&result);
    // The question before closing needs an S_OK here, so that the value in allow_close counts as
    // the handler's answer.
    f.handler->answers = {{L"PageBeforeClose", S_OK}};
    f.handler->allow_close = VARIANT_FALSE;
    // A refused close is not an error: the call returns S_OK and the page simply stays shown.
    EXPECT_EQ(S_OK, page->UserCloses(true));
    EXPECT_TRUE(page->Shown());
    f.handler->allow_close = VARIANT_TRUE;
    page->UserCloses(true);
    EXPECT_FALSE(page->Shown());
    // Closing with accept 0 above was reported as 2; the user's accepted close is reported as 1.
    EXPECT_EQ((JournalEntry{L"PageClosed", {L"1"}}), f.handler->notes.back());
}

// The page can be created and shown with a handler that lacks the notification interface. The gap
// surfaces only in the result of a user action, which is E_NOINTERFACE.
TEST(HostPage, AHandlerWithoutTheNotificationInterfaceHearsNothing) {
    HostModel model;
    ComPtr<PlainObject> handler = Make<PlainObject>();
    ComPtr<IHostPropertyManagerPage> page;
    long error = 0;
    ASSERT_EQ(S_OK, model.Application()->HostCreatePropertyManagerPage(MakeBstr(L"P").get(), 2, handler.get(), &error,
                                                                      page.put()));
    EXPECT_EQ(E_NOINTERFACE, model.Page()->PressButton(0));
    long result = 0;
    EXPECT_EQ(S_OK, page->HostShowPage(&result));
}

TEST(HostPage, ThePageBelongsToItsHolderAndTakesItsControlsAndHandlerAlong) {
    HostModel model;
    // Taken before the page exists, so the same count at the end shows that page, group and
    // control are all gone.
    const auto start = model.LiveObjects();
    ComPtr<RecordingHandler> handler = Make<RecordingHandler>();
    {
        ComPtr<IHostPropertyManagerPage> page;
        long error = 0;
        model.Application()->HostCreatePropertyManagerPage(MakeBstr(L"P").get(), 2, handler.get(), &error, page.put());
        ComPtr<IHostPageGroup> group;
        page->HostAddPageGroup(1, MakeBstr(L"G").get(), 12, group.put());
        ComPtr<IDispatch> control;
        group->HostAddGroupControl(5, 5, MakeBstr(L"T").get(), 1, 3, nullptr, control.put());
        // One reference is the test's, the other the page's.
        ExpectRef(handler.get(), 2);
        // Only references held from outside are counted here. The control shows 1, although its
        // group holds another that appears in the full count below.
        EXPECT_EQ((std::map<std::wstring, ULONG>{{L"control:5", 1}, {L"page", 1}, {L"pagegroup:1", 1}}),
                  model.OutsideReferences());
        // Groups and controls do not keep their page.
        page = nullptr;
        // The page is gone at once, while the test still holds its group and control.
        EXPECT_EQ(nullptr, model.Page());
        EXPECT_EQ(2u, model.RefCount(L"control:5")) << "the test's reference and its group's";
    }
    EXPECT_EQ(nullptr, model.Page());
    EXPECT_EQ(start, model.LiveObjects());
    // The page gave back its reference to the handler, leaving the test's own.
    ExpectRef(handler.get(), 1);
}

}  // namespace
}  // namespace vrp::test
