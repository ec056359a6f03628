// The reference-file list of the publish page: the dialog (template 300 of the English
// library), driven through the UI robot with the real save-as dialog, and the page's Add, Edit
// and Remove buttons against the host's list box 19.
#include "publish/NVVerranoAdditionalRefFileDlg.h"
#include "publish/PublishPageView.h"
#include "publish/ReferenceFileCommands.h"
#include "support/FileTime.h"
#include "support/ResourceLibraryScope.h"
#include "tests/publishexec/HostPageControls.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ShellRecording.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"
#include "ShippedLanguages.h"

#include <commdlg.h>
#include <dlgs.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vrp {
namespace {

using test::JournalIs;
using test::UiRobot;

// The initializer gives the low half first, then the high half, which is the member order of
// FILETIME.
constexpr FILETIME kSomeTime = {0x2a69c000, 0x01db6f7e};  // a winter afternoon in 2025

// The zeroed buffer makes the result an empty string when the control is missing or empty. A text
// of 1024 characters or more comes back cut to 1023.
std::wstring Text(HWND dialog, int id) {
    wchar_t text[1024] = {};
    ::GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

// The save-as dialog: confirm with a path typed into its name field, or cancel.
std::vector<UiRobot::Step> ChooseFile(std::wstring path) {
    // The path is captured by value because the step runs later, when the file dialog is open and
    // this function has long returned. The name must be in the field before the second step
    // presses IDOK.
    return {UiRobot::Inspect([path](HWND frame) {
                ::SendMessageW(frame, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(path.c_str()));
            }),
            {UiRobot::Press, IDOK}};
}

// Scratch folder and host page are members, so each test starts with its own. Only the file names
// and list contents a test sets up itself can influence it.
class ReferenceFiles : public ::testing::Test {
protected:
    // Each test of the fixture names its language itself, so none depends on what an earlier test
    // selected.
    void SetUp() override { SetCurrentLanguageName(L"english"); }

    // A file with a known last-write time; its time as the dialog shows it.
    std::wstring File(const wchar_t* name) {
        const std::wstring path = folder_.WriteFile(name, "reference");
        // FILE_WRITE_ATTRIBUTES is all that SetFileTime needs. The handle closes on return, so it
        // is not in the way when the dialog later looks at the file.
        UniqueFileHandle file(::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                            0, nullptr));
        // The two null arguments leave the creation and access times alone. If the file could not
        // be opened, this call fails and the expectation reports it here instead of as a wrong
        // time in a later check.
        EXPECT_TRUE(::SetFileTime(file.get(), nullptr, nullptr, &kSomeTime));
        return path;
    }
    // Expected times go through FormatFileTime too, so the tests spell out no date format of their
    // own.
    static std::wstring Shown(const FILETIME& time) { return FormatFileTime(time); }

    // Nothing is looked up on disk: the path may name no file, and the time may be any text, such
    // as the "stale" that the edit tests use to tell a stored time from one read afresh.
    ReferanceFileParams Entry(std::wstring path, long option, std::wstring text, std::wstring time) {
        return {std::move(path), option, std::move(text), std::move(time)};
    }

    test::ScratchFolder folder_{L"vrp-reffiles"};
    test::HostPageControls host_;
};

// One resource of a library as it is stored: type and name (a number, or a text when
// type_name or name_text is set), language and bytes.
struct StoredResource {
    // Texts and bytes are owned copies, because they are used after the module they were read from
    // has been unloaded.
    std::wstring type_name, name_text;
    WORD type = 0, name = 0, language = 0;
    std::vector<BYTE> bytes;
    // The pointer may lead into this object's own string, so it must be used while the object
    // stays where it is.
    LPCWSTR Type() const { return type_name.empty() ? MAKEINTRESOURCEW(type) : type_name.c_str(); }
    LPCWSTR Name() const { return name_text.empty() ? MAKEINTRESOURCEW(name) : name_text.c_str(); }
};

// The innermost callback of the enumeration, called once for each type, name and language. The
// last argument carries the address of the vector being filled.
BOOL CALLBACK TakeResource(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR all) {
    StoredResource resource;
    // A type or name may be a number packed into the pointer value. It has to be tested first,
    // since reading such a value as a string would access an invalid address.
    if (IS_INTRESOURCE(type)) resource.type = LOWORD(reinterpret_cast<ULONG_PTR>(type));
    else resource.type_name = type;
    if (IS_INTRESOURCE(name)) resource.name = LOWORD(reinterpret_cast<ULONG_PTR>(name));
    else resource.name_text = name;
    resource.language = language;
    HRSRC found = ::FindResourceExW(module, type, name, language);
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(module, found)));
    // The bytes are copied, since the resource memory belongs to the module and goes away with it.
    if (bytes) resource.bytes.assign(bytes, bytes + ::SizeofResource(module, found));
    reinterpret_cast<std::vector<StoredResource>*>(all)->push_back(std::move(resource));
    // FALSE would end the enumeration after the first resource, and the rewritten library would
    // lack the rest.
    return TRUE;
}

// Writes the library file anew with every resource but one dialog template. (Wine 8 leaves a
// resource in place that UpdateResourceW is asked to delete, so the rest is written instead.)
bool RemoveDialog(const std::wstring& library, WORD dialog_id) {
    // The work goes in three steps: read everything, drop the dialog from the list, write the list
    // back. False means that the library could not be read, held no such dialog or could not be
    // written.
    std::vector<StoredResource> all;
    {
        // The inner block unloads the library before the update begins, because a file that is
        // still mapped cannot be replaced. Loading it as a data file runs none of its code.
        UniqueHmodule module(::LoadLibraryExW(library.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!module) return false;
        ::EnumResourceTypesW(
            module.get(),
            [](HMODULE module, LPWSTR type, LONG_PTR all) -> BOOL {
                ::EnumResourceNamesW(
                    module, type,
                    [](HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR all) -> BOOL {
                        ::EnumResourceLanguagesW(module, type, name, TakeResource, all);
                        // Both outer callbacks return TRUE so that the walk goes on to the next
                        // name and type. They capture nothing, as a Windows callback must be a
                        // plain function, so the vector travels along as a number.
                        return TRUE;
                    },
                    all);
                return TRUE;
            },
            reinterpret_cast<LONG_PTR>(&all));
    }
    // A resource with a text name keeps 0 in its number field, so the empty-text checks are needed
    // to tell the two kinds apart. The language is not compared: the template goes in every
    // language it is stored in.
    const auto is_dialog = [dialog_id](const StoredResource& resource) {
        return resource.type_name.empty() && resource.type == LOWORD(reinterpret_cast<ULONG_PTR>(RT_DIALOG)) &&
               resource.name_text.empty() && resource.name == dialog_id;
    };
    // Having nothing to remove counts as a failure, so a test cannot go on believing the dialog is
    // gone when it was never there under this number.
    if (std::erase_if(all, is_dialog) == 0) return false;
    // TRUE drops all existing resources, so the library ends up with exactly those added in the
    // loop below.
    HANDLE update = ::BeginUpdateResourceW(library.c_str(), /*bDeleteExistingResources=*/TRUE);
    if (!update) return false;
    for (StoredResource& resource : all) {
        // If one resource is refused, the update is ended with TRUE, which discards it and leaves
        // the library file as it was.
        if (!::UpdateResourceW(update, resource.Type(), resource.Name(), resource.language, resource.bytes.data(),
                               static_cast<DWORD>(resource.bytes.size()))) {
            ::EndUpdateResourceW(update, TRUE);
            return false;
        }
    }
    // The file is changed only here. FALSE means "do not discard", and the result tells whether
    // writing worked.
    return ::EndUpdateResourceW(update, FALSE) != FALSE;
}

// Compares the stored time as text too, so an entry whose time was refreshed by mistake does not
// pass as unchanged.
bool Same(const ReferanceFileParams& a, const ReferanceFileParams& b) {
    return a.FilePath == b.FilePath && a.Option == b.Option && a.Text == b.Text && a.FileTime == b.FileTime;
}
MATCHER_P(IsEntry, expected, "") { return Same(arg, expected); }

TEST_F(ReferenceFiles, AddStartsWithTheSecondOptionAndNoTimeAndAppendsEntryAndItemEachTime) {
    const std::wstring file = File(L"Drawing.pdf");
    ReferenceFileList files;
    UiRobot robot;
    // The first round picks option 0 and the second option 1, the one a new dialog starts with, so
    // both values are seen to reach the entry.
    for (const long option : {0L, 1L}) {
        // Three answers are queued for two windows: the first goes to the reference-file dialog,
        // the second to the file dialog it opens, and the third to the reference-file dialog again
        // once browsing is over.
        robot.AnswerDialog({{UiRobot::Press, IDC_REF_BROWSE}});
        robot.AnswerDialog(ChooseFile(file));
        // The text and option are set after the browse, because browsing puts the stored fields
        // back into the controls and would wipe out anything typed earlier.
        robot.AnswerDialog({{UiRobot::SetText, IDC_REF_TEXT, L"note " + std::to_wstring(option)},
                            {option == 0 ? UiRobot::Check : UiRobot::Uncheck, IDC_REF_OPTION_0},
                            {option == 0 ? UiRobot::Uncheck : UiRobot::Check, IDC_REF_OPTION_1},
                            {UiRobot::Press, IDC_REF_ACCEPT}});
        AddReferenceFile(files, host_.list.get());
    }

    // The same file twice: two entries, two items, in the order they were added.
    EXPECT_THAT(files, ::testing::ElementsAre(IsEntry(Entry(file, 0, L"note 0", Shown(kSomeTime))),
                                              IsEntry(Entry(file, 1, L"note 1", Shown(kSomeTime)))));
    EXPECT_THAT(host_.ListControl()->Items(), ::testing::ElementsAre(file, file));
    EXPECT_THAT(host_.ListJournal(), JournalIs({{L"HostListboxAddItems", {file}},
                                                {L"HostListboxAddItems", {file}}}));

    // Two windows in each of two rounds make four. A dialog that is answered again after a browse
    // is not counted a second time.
    ASSERT_EQ(robot.Boxes().size(), 4u);
    // The robot recorded the controls when the dialog first appeared, so these are the starting
    // values from before the browse.
    const test::Box& fresh = robot.Boxes()[0];
    EXPECT_EQ(fresh.ControlText(IDC_REF_FILE_PATH), L"");
    EXPECT_EQ(fresh.ControlText(IDC_REF_FILE_TIME), L"-");
    EXPECT_EQ(fresh.ControlText(IDC_REF_TEXT), L"");
    EXPECT_EQ(fresh.Control(IDC_REF_OPTION_1)->check, BST_CHECKED);
    EXPECT_EQ(fresh.Control(IDC_REF_OPTION_0)->check, BST_UNCHECKED);
    const test::Box& browse = robot.Boxes()[1];
    EXPECT_EQ(browse.title, LoadResourceString(IDS_REF_BROWSE_TITLE));
    EXPECT_EQ(browse.owner, fresh.window) << "the file dialog is modal to the reference-file dialog";
}

// Where a long path's field starts and ends: the index of its first visible character, and
// whether its last character lies inside the field's text area.
struct PathView {
    // With -1 as the start value, a look that never took place fails the check for a value above
    // 0.
    LRESULT first_visible = -1;
    bool last_visible = false;
};

// The step keeps a reference to the view, so the view must outlive the command that runs the
// dialog.
UiRobot::Step LookAtPathField(PathView& view) {
    return UiRobot::Inspect([&view](HWND dialog) {
        HWND field = ::GetDlgItem(dialog, IDC_REF_FILE_PATH);
        const int length = ::GetWindowTextLengthW(field);
        RECT area{};
        ::SendMessageW(field, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&area));
        // For an edit control the answer packs x into the low word and y into the high word. It is
        // -1 when there is no such character.
        const LRESULT last = ::SendMessageW(field, EM_POSFROMCHAR, length - 1, 0);
        // The cast to short keeps the sign: a character scrolled out to the left has a negative x,
        // which would otherwise read as a large positive number.
        const int x = static_cast<short>(LOWORD(last));
        // For a single-line edit control this message returns the index of the first visible
        // character, not a line number.
        view.first_visible = ::SendMessageW(field, EM_GETFIRSTVISIBLELINE, 0, 0);
        view.last_visible = last != -1 && x >= area.left && x < area.right;
    });
}

// The file name is what tells the user which file it is: a path longer than the field shows its
// end, whether the dialog opens with it or the browse brings it.
TEST_F(ReferenceFiles, TheFileFieldShowsTheEndOfALongPath) {
    const std::wstring file = folder_.WriteFile(
        L"Customer projects 2027\\Bracket assembly, revision C\\Setup sheets and notes\\Clamping-Notes.txt",
        "reference");
    PathView opened, browsed;
    UiRobot robot;
    // The first answer serves the Edit call below, the other three the Add call, so the commands
    // must run in that order. Both end with a cancel, as only the view of the field matters.
    robot.AnswerDialog({LookAtPathField(opened), {UiRobot::Press, IDCANCEL}});
    robot.AnswerDialog({{UiRobot::Press, IDC_REF_BROWSE}});
    robot.AnswerDialog(ChooseFile(file));
    robot.AnswerDialog({LookAtPathField(browsed), {UiRobot::Press, IDCANCEL}});

    ReferenceFileList files = {Entry(file, 1, L"", L"-")};
    host_.FillList({file}, 0);
    EditReferenceFile(files, host_.list.get());
    AddReferenceFile(files, host_.list.get());

    for (const auto& [road, view] : {std::pair{"opened with it", opened}, std::pair{"browsed to it", browsed}}) {
        SCOPED_TRACE(road);
        // At 0 the whole path would fit, and a visible last character would prove nothing about
        // scrolling.
        EXPECT_GT(view.first_visible, 0) << "the path must be longer than the field for this test";
        EXPECT_TRUE(view.last_visible) << "the file name is out of sight";
    }
}

TEST_F(ReferenceFiles, CancelledAddChangesNothing) {
    ReferenceFileList files;
    UiRobot robot;
    robot.AnswerDialog({{UiRobot::SetText, IDC_REF_TEXT, L"never"}, {UiRobot::Press, IDCANCEL}});
    AddReferenceFile(files, host_.list.get());
    EXPECT_TRUE(files.empty());
    // A cancelled Add makes no call to the list box at all, not even one for the selection.
    EXPECT_THAT(host_.ListJournal(), JournalIs({}));
}

TEST_F(ReferenceFiles, EditPutsTheItemBackInItsPlaceWhetherAcceptedOrCancelled) {
    const std::wstring first = File(L"First.txt");
    const std::wstring second = File(L"Second.txt");
    const std::wstring third = File(L"Third.txt");
    struct Case {
        const char* name;
        std::vector<UiRobot::Step> dialog;
        bool browse;  // choose `third` in between
        // The entry expected at index 1. Browsing to Third.txt replaces path and time but keeps
        // option 1 and the text "two". A cancel keeps even the time "stale", although the dialog
        // displayed the time of the file.
        ReferanceFileParams after;
    } cases[] = {
        {"accepted with a new text and option", {{UiRobot::SetText, IDC_REF_TEXT, L"changed"},
                                                  {UiRobot::Check, IDC_REF_OPTION_0},
                                                  {UiRobot::Press, IDOK}},
         false, Entry(second, 0, L"changed", Shown(kSomeTime))},
        {"accepted after browsing to another file", {{UiRobot::Press, IDC_REF_ACCEPT}}, true,
         Entry(third, 1, L"two", Shown(kSomeTime))},
        {"cancelled", {{UiRobot::SetText, IDC_REF_TEXT, L"lost"}, {UiRobot::Press, IDCANCEL}}, false,
         Entry(second, 1, L"two", L"stale")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReferenceFileList files = {Entry(first, 0, L"one", L"stale"), Entry(second, 1, L"two", L"stale")};
        host_.ListControl()->UserSelects(-1);
        // Empties the list box of the round before, from the end, so the indexes still to come
        // stay valid: with two items it deletes 1, then 0.
        for (long i = static_cast<long>(host_.ListControl()->Items().size()); i-- > 0;) {
            long left = 0;
            host_.list->HostListboxDeleteItem(i, &left);
        }
        // Index 1 selects Second.txt. The journal checked below is expected to hold only the calls
        // of the edit, without the deletions just made.
        host_.FillList({first, second}, 1);
        UiRobot robot;
        // With a browse, the steps of the case go to the same dialog after its return from the
        // file dialog. Without one, they are the first it gets.
        if (c.browse) {
            robot.AnswerDialog({{UiRobot::Press, IDC_REF_BROWSE}});
            robot.AnswerDialog(ChooseFile(third));
        }
        robot.AnswerDialog(c.dialog);
        EditReferenceFile(files, host_.list.get());

        EXPECT_THAT(files, ::testing::ElementsAre(IsEntry(Entry(first, 0, L"one", L"stale")), IsEntry(c.after)));
        EXPECT_THAT(host_.ListControl()->Items(), ::testing::ElementsAre(first, c.after.FilePath));
        // The item is taken out and inserted again at the same index on every road, cancel
        // included. An edit that returned early between the two calls would leave the entry
        // without its item.
        EXPECT_THAT(host_.ListJournal(), JournalIs({{L"HostListboxGetSelection", {}},
                                                    {L"HostListboxDeleteItem", {L"1"}},
                                                    {L"HostListboxInsertItem", {L"1", c.after.FilePath}}}));
        // The dialog opened with the entry, its time read from the file.
        ASSERT_FALSE(robot.Boxes().empty());
        const test::Box& shown = robot.Boxes()[0];
        EXPECT_EQ(shown.ControlText(IDC_REF_FILE_PATH), second);
        EXPECT_EQ(shown.ControlText(IDC_REF_TEXT), L"two");
        EXPECT_EQ(shown.ControlText(IDC_REF_FILE_TIME), Shown(kSomeTime));
        EXPECT_EQ(shown.Control(IDC_REF_OPTION_1)->check, BST_CHECKED);
    }
}

TEST_F(ReferenceFiles, RemoveTakesTheSelectedEntryAndItemAway) {
    ReferenceFileList files = {Entry(L"C:\\a.txt", 1, L"", L"-"), Entry(L"C:\\b.txt", 0, L"", L"-"),
                               Entry(L"C:\\c.txt", 1, L"", L"-")};
    // The middle one of three is selected, so an index that is off by one in either direction
    // removes a visibly wrong entry.
    host_.FillList({L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"}, 1);
    UiRobot robot;  // no confirmation is asked
    RemoveReferenceFile(files, host_.list.get());
    EXPECT_THAT(files, ::testing::ElementsAre(IsEntry(Entry(L"C:\\a.txt", 1, L"", L"-")),
                                              IsEntry(Entry(L"C:\\c.txt", 1, L"", L"-"))));
    EXPECT_THAT(host_.ListControl()->Items(), ::testing::ElementsAre(L"C:\\a.txt", L"C:\\c.txt"));
    EXPECT_THAT(host_.ListJournal(), JournalIs({{L"HostListboxGetSelection", {}}, {L"HostListboxDeleteItem", {L"1"}}}));
}

// A refill empties the list box whatever the host kept in it: the first deletion tells how many
// items are left, and the rest go from the end, so no item is moved up on the way.
TEST_F(ReferenceFiles, EmptyingTheListBoxDeletesFromTheEnd) {
    // With four items, deleting index 0 reports 3 left, so 2, 1 and 0 follow. With one item, the
    // first deletion reports 0 left and nothing follows. An empty list box is still asked once,
    // since its count is not known beforehand.
    const struct {
        const char* name;
        std::vector<std::wstring> items;
        std::vector<std::wstring> deleted;  // the indexes asked for, in order
    } rows[] = {
        {"an empty list box", {}, {L"0"}},
        {"one item", {L"C:\\a.pdf"}, {L"0"}},
        {"four items", {L"C:\\a.pdf", L"C:\\b.pdf", L"C:\\c.pdf", L"C:\\d.pdf"}, {L"0", L"2", L"1", L"0"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        host_.FillList(row.items, -1);
        EmptyListbox(host_.list.get());
        EXPECT_TRUE(host_.ListControl()->Items().empty());
        JournalEntries expected;
        for (const std::wstring& index : row.deleted) expected.push_back({L"HostListboxDeleteItem", {index}});
        EXPECT_THAT(host_.ListJournal(), JournalIs(expected));
    }
}

TEST_F(ReferenceFiles, EditAndRemoveWithoutAnEntrySelectedDoNothing) {
    struct Case {
        const char* name;
        std::vector<std::wstring> items;  // what the host's list box holds
        long selection;
    } cases[] = {
        {"nothing selected", {L"C:\\a.txt"}, -1},
        {"an item the list has no entry for", {L"C:\\a.txt", L"C:\\old.txt"}, 1},
        {"an index beyond every item", {L"C:\\a.txt"}, 7},
    };
    // The files list holds a single entry in every case, so only index 0 would be valid. The
    // second case selects an item that exists in the list box but has no entry behind it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both commands share one signature and run through the same checks, each with a fresh
        // host so that the journal of one does not mix with the other's.
        for (auto command : {&EditReferenceFile, &RemoveReferenceFile}) {
            ReferenceFileList files = {Entry(L"C:\\a.txt", 1, L"", L"-")};
            test::HostPageControls host;
            host.FillList(c.items, c.selection);
            UiRobot robot;  // a box or dialog would fail the test
            command(files, host.list.get());
            EXPECT_EQ(files.size(), 1u);
            EXPECT_EQ(host.ListControl()->Items(), c.items);
            // The selection is asked for and nothing more: the index must be checked before Edit
            // takes the item out of the list box.
            EXPECT_THAT(host.ListJournal(), JournalIs({{L"HostListboxGetSelection", {}}}));
        }
    }
    // Without a list box the commands must simply return. No robot stands ready here to answer a
    // dialog.
    ReferenceFileList files;
    AddReferenceFile(files, nullptr);
    EditReferenceFile(files, nullptr);
    RemoveReferenceFile(files, nullptr);
}

TEST_F(ReferenceFiles, AcceptIsRefusedWhileTheStoredPathNamesNoFile) {
    // PathOf only builds the name; no file is created.
    const std::wstring gone = folder_.PathOf(L"Deleted.txt");
    ReferenceFileList files = {Entry(gone, 0, L"kept", L"2025-01-01 10:00:00")};
    host_.FillList({gone}, 0);
    UiRobot robot;
    // The first try uses the accept button, the second IDOK, so both ways of accepting are tested.
    // After each refusal the same dialog is still open and takes the next answer, until the cancel
    // ends it.
    robot.AnswerDialog({{UiRobot::Press, IDC_REF_ACCEPT}});
    robot.Answer(IDOK);
    robot.AnswerDialog({{UiRobot::Press, IDOK}});
    robot.Answer(IDOK);
    robot.AnswerDialog({{UiRobot::Press, IDCANCEL}});
    EditReferenceFile(files, host_.list.get());

    // One dialog and two message boxes, from five answers.
    ASSERT_EQ(robot.Boxes().size(), 3u);
    // A file that cannot be read shows no time.
    EXPECT_EQ(robot.Boxes()[0].ControlText(IDC_REF_FILE_TIME), L"-");
    for (size_t i : {1u, 2u}) {
        EXPECT_TRUE(robot.Boxes()[i].message_box);
        EXPECT_EQ(robot.Boxes()[i].text, LoadResourceString(IDS_REF_FILE_MISSING));
        EXPECT_EQ(robot.Boxes()[i].icon, test::BoxIcon::Information);
    }
    // The stored time survives the cancel, although the dialog displayed "-" for it.
    EXPECT_THAT(files, ::testing::ElementsAre(IsEntry(Entry(gone, 0, L"kept", L"2025-01-01 10:00:00"))));
}

TEST_F(ReferenceFiles, BrowsingPutsTheStoredFieldsBackIntoTheControls) {
    const std::wstring file = File(L"Chosen.txt");
    struct Case {
        const char* name;
        bool confirm;
        std::wstring path, time;  // shown after the browse
    } cases[] = {
        {"confirmed", true, file, Shown(kSomeTime)},
        {"cancelled", false, L"", L"-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring text_after, path_after, time_after;
        UiRobot robot;
        // Text and path are both overwritten before the browse, so whatever the controls show
        // afterwards can only come from the stored fields.
        robot.AnswerDialog({{UiRobot::SetText, IDC_REF_TEXT, L"typed"},
                            {UiRobot::SetText, IDC_REF_FILE_PATH, L"C:\\typed.txt"},
                            {UiRobot::Press, IDC_REF_BROWSE}});
        if (c.confirm) robot.AnswerDialog(ChooseFile(file));
        else robot.AnswerDialog({{UiRobot::Press, IDCANCEL}});
        // These steps run when the file dialog has closed. The controls are read before the
        // cancel, as the window is gone after it.
        robot.AnswerDialog({UiRobot::Inspect([&](HWND dialog) {
                                text_after = Text(dialog, IDC_REF_TEXT);
                                path_after = Text(dialog, IDC_REF_FILE_PATH);
                                time_after = Text(dialog, IDC_REF_FILE_TIME);
                            }),
                            {UiRobot::Press, IDCANCEL}});
        ReferenceFileList files;
        AddReferenceFile(files, host_.list.get());
        EXPECT_EQ(text_after, L"") << "the text typed before browsing is replaced by the stored one";
        EXPECT_EQ(path_after, c.path);
        EXPECT_EQ(time_after, c.time);
        // Even a confirmed browse adds nothing until the dialog itself is accepted.
        EXPECT_TRUE(files.empty());
    }
}

// After a browse, a missing path put over the chosen one in the file's field used to be accepted
// untested, and the package went out without the file. The field takes no typing, and what is
// accepted is the file the accept test found, whatever was put into the field some other way.
TEST_F(ReferenceFiles, TheAcceptedPathIsTheFileChosenNeverTextPutIntoItsField) {
    const std::wstring file = File(L"Chosen.txt");
    const std::wstring missing = folder_.PathOf(L"Typed.txt");
    bool read_only = false;
    std::wstring after_typing;
    UiRobot robot;
    robot.AnswerDialog({{UiRobot::Press, IDC_REF_BROWSE}});
    robot.AnswerDialog(ChooseFile(file));
    robot.AnswerDialog({UiRobot::Inspect([&](HWND dialog) {
                            HWND field = ::GetDlgItem(dialog, IDC_REF_FILE_PATH);
                            // The style is read from the live window, so it reflects the field as
                            // the user meets it.
                            read_only = (::GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0;
                            ::SendMessageW(field, EM_SETSEL, 0, -1);
                            // Everything is selected first, so a field that did take input would
                            // lose the chosen path at the first key. WM_CLEAR then tries deleting;
                            // a read-only edit control ignores both messages.
                            for (wchar_t key : missing) ::SendMessageW(field, WM_CHAR, key, 0);
                            ::SendMessageW(field, WM_CLEAR, 0, 0);
                            after_typing = Text(dialog, IDC_REF_FILE_PATH);
                        }),
                        {UiRobot::SetText, IDC_REF_FILE_PATH, missing},
                        {UiRobot::Press, IDC_REF_ACCEPT}});
    ReferenceFileList files;
    AddReferenceFile(files, host_.list.get());

    EXPECT_TRUE(read_only);
    EXPECT_EQ(after_typing, file) << "keys and deleting do not reach the field";
    // The two boxes are the reference-file dialog and the file dialog.
    EXPECT_EQ(robot.Boxes().size(), 2u) << "accepted at once: no box says the file is missing";
    // The path of Typed.txt was set into the field just before the accept, yet the entry names
    // Chosen.txt: the accepted path is the stored one and is not read back from the control.
    EXPECT_THAT(files, ::testing::ElementsAre(IsEntry(Entry(file, 1, L"", Shown(kSomeTime)))));
    EXPECT_THAT(host_.ListControl()->Items(), ::testing::ElementsAre(file));
}

TEST_F(ReferenceFiles, HelpOpensTheHelpFileAndLeavesTheDialogOpen) {
    // The recording has to exist before Help is pressed, as it is what receives the request to
    // open the help file.
    test::ShellRecording shell;
    UiRobot robot;
    robot.AnswerDialog({{UiRobot::Press, IDC_REF_HELP}});
    robot.AnswerDialog({{UiRobot::Press, IDCANCEL}});
    ReferenceFileList files;
    AddReferenceFile(files, host_.list.get());
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].action, ui::ShellAction::Open);
    EXPECT_THAT(shell.Requests()[0].path, ::testing::EndsWith(L"lang\\english\\VRPublisher.chm"));
    // The dialog took two answers but counts once, which shows that Help did not close and reopen
    // it.
    EXPECT_EQ(robot.Boxes().size(), 1u);
}

// A language library without the dialog's template: Add and Edit do not just do nothing, they
// say that the installation is damaged, in the library's language, and change no entry or item.
TEST(ReferenceFileDialogMissing, AddAndEditSayTheInstallationIsDamagedInEveryLanguage) {
    for (const wchar_t* language : kShippedLanguages) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(language)));
        // Environment, log and add-in folder are made anew for each language, so a damaged library
        // never carries over to the next round.
        test::TestEnvironment env;
        test::LogCapture log{env.AppData()};
        test::ScratchAddinFolder addin;
        ASSERT_TRUE(addin.InstallLanguageLibrary(language));
        // The library is rewritten before its language is made current, since a library that is
        // loaded cannot be replaced.
        ASSERT_TRUE(RemoveDialog(addin.Path() + L"lang\\" + language + L"\\VRPRes.dll", IDD_REFERENCE_FILE));
        SetCurrentLanguageName(language);
        // The expected text comes from the damaged library itself. The check that it is not empty
        // keeps the comparison further down from passing on two empty texts.
        const std::wstring damaged = LoadResourceString(IDS_ERR_BROKEN_INSTALL);
        ASSERT_FALSE(damaged.empty()) << "the library still has its texts";

        // The path needs no real file, because the dialog that would look at it never opens.
        const ReferanceFileParams kept{L"C:\\a.txt", 1, L"a", L"-"};
        ReferenceFileList files = {kept};
        test::HostPageControls host;
        host.FillList({kept.FilePath}, 0);
        // Drops what the setup has logged, so the check at the end sees only the lines of the two
        // commands.
        log.Take();
        UiRobot robot;
        // One OK for the message of Add and one for that of Edit.
        robot.Answer(IDOK);
        robot.Answer(IDOK);
        AddReferenceFile(files, host.list.get());
        EditReferenceFile(files, host.list.get());

        ASSERT_EQ(robot.Boxes().size(), 2u);
        for (const test::Box& box : robot.Boxes()) {
            EXPECT_TRUE(box.message_box);
            EXPECT_EQ(box.icon, test::BoxIcon::Error);
            EXPECT_EQ(box.text, damaged);
        }
        ASSERT_EQ(files.size(), 1u);
        EXPECT_TRUE(Same(files[0], kept));
        EXPECT_THAT(host.ListControl()->Items(), ::testing::ElementsAre(kept.FilePath));
        const std::string line = "Detail: the reference file dialog (300) cannot be shown from the language library";
        // Only the start of the line is compared, as the rest carries the message in the language
        // of the round.
        const auto box_line = ::testing::StartsWith("Detail: box " + std::to_string(IDS_ERR_BROKEN_INSTALL) + " (error): ");
        // Each command logs the cause first and then the box it shows, so the pair appears twice,
        // for Add and for Edit.
        EXPECT_THAT(log.TakeWithDetails(), ::testing::ElementsAre(line, box_line, line, box_line));
    }
}

}  // namespace
}  // namespace vrp
