// The sandbox host's dialog answerer on real dialogs: the system's save-as dialog and a dialog
// from template 300 of the English library, run by a small dialog procedure that behaves as the
// add-in's reference-file dialog does (browse with a file dialog, radio buttons by click, an
// accept button that may refuse). Boxes that come up on the way are the box answerer's.
#include "com/UniqueAny.h"
#include "sim/ui/ScenarioUiRobot.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ScratchFolder.h"

#include "resources/DialogIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <commdlg.h>

#include <string>
#include <vector>

namespace vrp::test {
namespace {

using sim::DialogAnswerer;
using sim::ReferenceDialogAnswer;
using sim::SaveAsAnswer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// What the dialog procedure saw, as the add-in's dialog keeps its fields.
struct ReferenceDialog {
    // A test sets this before the dialog opens. The accept button then shows a message box and
    // leaves the dialog open instead of ending it.
    bool refuse_accept = false;
    std::wstring file;
    // Starts at 1 to match the radio button that WM_INITDIALOG checks. It changes only on
    // BN_CLICKED, so a 0 here means that a click reached the dialog procedure.
    long option = 1;
    std::wstring text;
};

// Runs the open or the save-as dialog and blocks until it closes. On cancel or failure it returns
// false and leaves path as it was, which the tests rely on when they expect an empty path.
bool BrowseForFile(HWND owner, std::wstring& path, DWORD flags, bool open = false) {
    // The file dialogs read this buffer as the initial name before they write the chosen one, so
    // it must start as an empty string.
    wchar_t file[MAX_PATH] = {};
    OPENFILENAMEW name{};
    name.lStructSize = sizeof name;
    name.hwndOwner = owner;
    name.lpstrFile = file;
    name.nMaxFile = MAX_PATH;
    name.Flags = OFN_EXPLORER | flags;
    if (!(open ? ::GetOpenFileNameW(&name) : ::GetSaveFileNameW(&name))) return false;
    path = file;
    return true;
}

// The state pointer travels as the dialog's init parameter, is stored in DWLP_USER on
// WM_INITDIALOG, and is read back at the top for the messages that follow.
INT_PTR CALLBACK ReferenceProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* state = reinterpret_cast<ReferenceDialog*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
        ::CheckDlgButton(dialog, IDC_REF_OPTION_1, BST_CHECKED);
        ::SetDlgItemTextW(dialog, IDC_REF_FILE_TIME, L"-");
        return TRUE;
    }
    // Some messages arrive before WM_INITDIALOG has stored the pointer, so a null state goes to
    // the default handling instead of being dereferenced.
    if (message != WM_COMMAND || !state) return FALSE;
    switch (LOWORD(wparam)) {
    // With open left at false this is the save-as dialog. As OFN_OVERWRITEPROMPT is not set, an
    // existing file is taken without a question. A cancelled browse leaves both the field and the
    // shown path alone.
    case IDC_REF_BROWSE:
        // No parent, as the add-in's: a file dialog owned by nobody.
        if (BrowseForFile(nullptr, state->file, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR))
            ::SetDlgItemTextW(dialog, IDC_REF_FILE_PATH, state->file.c_str());
        return TRUE;
    case IDC_REF_OPTION_0:
    case IDC_REF_OPTION_1:
        // Setting a check state by message sends no BN_CLICKED, so a button that is merely ticked
        // leaves option unchanged.
        if (HIWORD(wparam) == BN_CLICKED) state->option = LOWORD(wparam) == IDC_REF_OPTION_0 ? 0 : 1;
        return TRUE;
    case IDC_REF_ACCEPT: {
        // The message box blocks here until it is answered. The handler then returns without
        // EndDialog, so the dialog is still open for whoever pressed the button.
        if (state->refuse_accept) {
            ::MessageBoxW(nullptr, L"There is no file at that path.", L"Reference file", MB_OK);
            return TRUE;
        }
        wchar_t text[256] = {};
        ::GetDlgItemTextW(dialog, IDC_REF_TEXT, text, 256);
        // The text is read only on a successful accept and before EndDialog, while the control
        // still exists. Text longer than 255 characters is cut to fit the buffer.
        state->text = text;
        ::EndDialog(dialog, IDOK);
        return TRUE;
    }
    case IDCANCEL:
        ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

class DialogAnswererTest : public ::testing::Test {
protected:
    // DialogBoxParamW is modal and returns only after EndDialog, so the answers must be queued
    // with Expect before this call. The caller's state outlives the dialog for the same reason.
    INT_PTR ShowReferenceDialog(ReferenceDialog& state) {
        return ::DialogBoxParamW(library_.get(), MAKEINTRESOURCEW(IDD_REFERENCE_FILE), nullptr, &ReferenceProc,
                                 reinterpret_cast<LPARAM>(&state));
    }
    // Each wide character is narrowed to one char, so this search suits ASCII text only.
    bool LinesSay(const char* text) const {
        for (const auto& line : lines_)
            if (std::string(line.begin(), line.end()).find(text) != std::string::npos) return true;
        return false;
    }

    ScratchFolder folder_{L"vrp-dialogs"};
    // Declared before robot_, whose callback appends here, so that the vector is still alive while
    // the robot is destroyed.
    std::vector<std::wstring> lines_;
    // Loaded for its dialog templates and not as running code. A failed load leaves the handle
    // null, which the tests that show the dialog assert on first.
    UniqueHmodule library_{
        ::LoadLibraryExW((ScratchAddinFolder::ProgramFolder() + L"lang\\english\\VRPRes.dll").c_str(), nullptr,
                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
    // Yes to the save-as dialog's overwrite question; boxes without a Yes get their cautious button.
    sim::ScenarioUiRobot robot_{{}, IDYES, L"", [this](const std::wstring& line) { lines_.push_back(line); }};
    // Refers into robot_, so it has to be declared after it.
    DialogAnswerer& dialogs_ = robot_.Dialogs();
};

TEST_F(DialogAnswererTest, FillsTheReferenceDialogBrowsingForItsFile) {
    ASSERT_TRUE(library_);
    const std::wstring file = folder_.WriteFile(L"notes.txt", "setup");
    ReferenceDialogAnswer answer;
    answer.file = file;
    answer.option = 0;
    answer.text = L"Clamp left";
    // The first list answers file dialogs and the second reference-file dialogs. The file dialog
    // opened by the browse button is served from answer.file, so the first list stays empty.
    dialogs_.Expect({}, {answer});
    ReferenceDialog state;
    EXPECT_EQ(IDOK, ShowReferenceDialog(state));
    EXPECT_THAT(dialogs_.Done(), IsEmpty());
    EXPECT_EQ(file, state.file) << "chosen in the file dialog its browse button opened";
    EXPECT_EQ(0, state.option) << "the radio button was clicked, not only ticked";
    EXPECT_EQ(L"Clamp left", state.text);
    EXPECT_TRUE(LinesSay("option \"Reference only\", text \"Clamp left\" -> OK")) << "by the captions shown";
}

TEST_F(DialogAnswererTest, CancelsWhatTheScenarioCancelsOrDidNotAnswer) {
    ASSERT_TRUE(library_);
    // Each row must end in IDCANCEL, but only the scripted cancel may pass without a problem. The
    // other two rows check that the answerer cancels by itself and says why.
    const struct {
        const char* label;
        std::vector<ReferenceDialogAnswer> answers;
        bool refuse_accept;
        const wchar_t* problem;  // empty: none
    } cases[] = {
        {"cancelled as scripted", {ReferenceDialogAnswer{std::nullopt, std::nullopt, std::nullopt, false}}, false, L""},
        {"no answer", {}, false, L"the scenario has no answer for it; cancelled"},
        {"accept refused", {ReferenceDialogAnswer{}}, true, L"still open after Accept; cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        dialogs_.Expect({}, c.answers);
        ReferenceDialog state;
        state.refuse_accept = c.refuse_accept;
        EXPECT_EQ(IDCANCEL, ShowReferenceDialog(state));
        const auto problems = dialogs_.Done();
        // An empty text has a zero first character, which selects the branch that expects no
        // problems.
        if (*c.problem) EXPECT_THAT(problems, ElementsAre(HasSubstr(c.problem)));
        else EXPECT_THAT(problems, IsEmpty());
    }
}

TEST_F(DialogAnswererTest, AnswersFileDialogsAndNeverLeavesOneOpen) {
    // The file must be on disk before the dialog opens, because OFN_OVERWRITEPROMPT asks only
    // about a name that exists.
    const std::wstring existing = folder_.WriteFile(L"old.txvrpkg", "x");
    const struct {
        const char* label;
        std::vector<SaveAsAnswer> answers;
        DWORD flags;
        bool open;
        bool confirmed;
        std::wstring path;
        const wchar_t* problem;  // empty: none
    } cases[] = {
        {"a new file", {SaveAsAnswer{false, folder_.PathOf(L"new.txvrpkg")}}, 0, false, true,
         folder_.PathOf(L"new.txvrpkg"), L""},
        {"cancelled", {SaveAsAnswer{true, L""}}, 0, false, false, L"", L""},
        {"no answer", {}, 0, false, false, L"", L"the scenario has no answer for it; cancelled"},
        {"an existing file, confirmed over", {SaveAsAnswer{false, existing}}, OFN_OVERWRITEPROMPT, false, true, existing,
         L""},
        // Wine's save-as dialog takes a missing file even with OFN_FILEMUSTEXIST; its open dialog
        // refuses it with a box and stays open.
        {"a file that must exist but does not", {SaveAsAnswer{false, folder_.PathOf(L"gone.txt")}}, OFN_FILEMUSTEXIST,
         true, false, L"", L"did not take"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Answers are queued afresh for each row, and the Done call below collects its problems,
        // so one row's outcome does not carry over into the next.
        dialogs_.Expect(c.answers, {});
        std::wstring path;
        EXPECT_EQ(c.confirmed, BrowseForFile(nullptr, path, c.flags, c.open));
        // For the rows that are not confirmed this also shows that BrowseForFile left path
        // untouched.
        EXPECT_EQ(c.path, path);
        const auto problems = dialogs_.Done();
        if (*c.problem) EXPECT_THAT(problems, ElementsAre(HasSubstr(c.problem)));
        else EXPECT_THAT(problems, IsEmpty());
    }
}

TEST_F(DialogAnswererTest, AnswersNoDialogAskedForAreProblems) {
    // No dialog is shown here, so both queued answers are left over. Done reports one problem per
    // kind, file dialogs first.
    dialogs_.Expect({SaveAsAnswer{true, L""}}, {ReferenceDialogAnswer{}});
    EXPECT_THAT(dialogs_.Done(), ElementsAre(HasSubstr(L"file dialog answer(s) not used"),
                                             HasSubstr(L"reference-file dialog answer(s) not used")));
    EXPECT_THAT(dialogs_.Done(), IsEmpty()) << "told once";
}

// Needs no state: it ends the dialog with the id of the button pressed, so the return value of
// DialogBoxParamW tells which button the answerer chose. Option 1 is checked to give the report
// one radio button in each state.
INT_PTR CALLBACK PlainReferenceProc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    if (message == WM_INITDIALOG) {
        ::CheckDlgButton(dialog, IDC_REF_OPTION_1, BST_CHECKED);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wparam) == IDCANCEL || LOWORD(wparam) == IDC_REF_ACCEPT)) {
        ::EndDialog(dialog, LOWORD(wparam));
        return TRUE;
    }
    return FALSE;
}

// A dialog the box answerer answers reads as its controls do: labels and captions without their
// accelerator marks, radio buttons by caption and state, its push buttons as the box's buttons.
TEST(HostBoxAnswerer, ReportsADialogsControlsByTheirCaptions) {
    UniqueHmodule library(::LoadLibraryExW((ScratchAddinFolder::ProgramFolder() + L"lang\\english\\VRPRes.dll").c_str(),
                                           nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(library);
    std::vector<std::wstring> lines;
    // With no scripted answers the answerer falls back on IDCANCEL, which shows up both as the
    // dialog's result and as "-> Cancel" in the line.
    sim::HostBoxAnswerer answerer({}, IDCANCEL, L"", [&](const std::wstring& line) { lines.push_back(line); });
    EXPECT_EQ(IDCANCEL, ::DialogBoxParamW(library.get(), MAKEINTRESOURCEW(IDD_REFERENCE_FILE), nullptr,
                                          &PlainReferenceProc, 0));
    ASSERT_EQ(1u, lines.size());
    // The parts are matched separately, so the test does not fix the text that may stand between
    // them.
    for (const wchar_t* part : {L"box \"Reference file\": (dialog) [File:]",
                                L"[radio \"Reference only\" off] [radio \"Include the file in the package\" on]",
                                L"[Description:]", L"[... | OK | Cancel | Help] -> Cancel"})
        EXPECT_THAT(lines[0], HasSubstr(part));
}

}  // namespace
}  // namespace vrp::test
