// The UI robot against real message boxes and dialogs: what it reads back, how it answers, and
// that a box nobody scripted an answer for fails the test instead of hanging it.
#include "tests/support/UiRobot.h"

#include "tests/support/ScratchFolder.h"
#include "com/UniqueAny.h"

#include <objbase.h>

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace vrp::test {
namespace {

using testing::ElementsAre;

// Runs real message boxes and dialogs built in memory under a UiRobot, and checks both what the
// showing calls return and what the robot recorded. DialogTemplate lays out the template bytes,
// ShowNameDialog runs them modally with NameDialogProc, and the outcome comes back through a
// NameDialogResult the caller owns. Answers have to be queued before a modal box opens, since the
// call that shows it returns only once the box is closed; Boxes() is read after that. Where the
// robot itself must fail the test, it lives in an inner block, because it reports when it is
// destroyed.
constexpr int kNameEdit = 101;
constexpr int kTickBox = 102;
constexpr int kFirstRadio = 103;
constexpr int kSecondRadio = 104;

// An in-memory dialog template: a DLGTEMPLATE, then each item word-aligned behind it.
class DialogTemplate {
public:
    DialogTemplate(const wchar_t* title, short cx, short cy) {
        DLGTEMPLATE header = {};
        // WS_VISIBLE is left out: DialogBoxIndirectParamW shows its dialog anyway, while a
        // modeless dialog stays hidden until ShowWindow, which the test of a box without
        // activation relies on.
        header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
        header.cx = cx;
        header.cy = cy;
        Append(&header, sizeof(header));
        Word(0);  // no menu
        Word(0);  // the dialog class
        Text(title);
        // DS_SETFONT makes the system read a point size and a typeface name here. The style and
        // these two fields must stay together, or the items behind them are read from the wrong
        // offset.
        Word(8);
        Text(L"MS Shell Dlg");
    }
    // Positions and sizes are in dialog units, not pixels. The order of calls is the tab order and
    // also decides which radio buttons form a group.
    void Add(const wchar_t* window_class, const wchar_t* text, int id, DWORD style, short x, short y, short cx,
             short cy) {
        // Each item must start on a 4-byte boundary. For the title "Name dialog" the fixed header
        // takes 18 bytes, the menu and class words bring it to 22, the title to 46, the point size
        // to 48 and the typeface to 74, so two zero bytes put the first item at 76.
        Align(4);
        DLGITEMTEMPLATE item = {};
        item.style = style | WS_CHILD | WS_VISIBLE;
        item.x = x;
        item.y = y;
        item.cx = cx;
        item.cy = cy;
        item.id = static_cast<WORD>(id);
        Append(&item, sizeof(item));
        Text(window_class);
        Text(text);
        Word(0);  // no creation data
        // The system creates only as many controls as cdit says. The header is looked up afresh
        // through data() because the appends above may have moved the buffer.
        reinterpret_cast<DLGTEMPLATE*>(bytes_.data())->cdit++;
    }
    // Points into bytes_, so it holds only until the next Add and no longer than this object.
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(bytes_.data()); }

private:
    void Append(const void* data, size_t size) {
        const auto* begin = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), begin, begin + size);
    }
    void Word(WORD value) { Append(&value, sizeof(value)); }
    // The terminating null is copied too, as it is what ends a string inside a template.
    void Text(const wchar_t* text) { Append(text, (std::wcslen(text) + 1) * sizeof(wchar_t)); }
    void Align(size_t to) {
        while (bytes_.size() % to) bytes_.push_back(0);
    }
    std::vector<unsigned char> bytes_;
};

// Must outlive the dialog, which writes through a pointer to it. The name and the three flags are
// set only by an accepted OK; after Cancel they keep their defaults, while refusals counts along
// the way.
struct NameDialogResult {
    std::wstring name;
    bool ticked = false;
    bool first_radio = false;
    bool second_radio = false;
    int refusals = 0;  // OK presses turned down because the name was empty
};

// A small data-entry dialog: OK with an empty name is refused with a message box, and the dialog
// stays open; otherwise it reads its controls back and closes.
INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
    // Still null for messages that arrive before WM_INITDIALOG, such as WM_SETFONT, so it may be
    // used only in branches that run after the pointer is stored.
    auto* result = reinterpret_cast<NameDialogResult*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        // The lparam is the last argument of DialogBoxIndirectParamW. The first radio button
        // starts out checked, so a test can see the check move to the second.
        case WM_INITDIALOG:
            ::SetWindowLongPtrW(dialog, DWLP_USER, lparam);
            ::CheckDlgButton(dialog, kFirstRadio, BST_CHECKED);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wparam) == IDOK) {
                // Room for 127 characters and the null; a longer name is cut to that.
                wchar_t name[128] = {};
                ::GetDlgItemTextW(dialog, kNameEdit, name, 128);
                if (!*name) {
                    ++result->refusals;
                    ::MessageBoxW(dialog, L"Enter a name.", L"Name dialog", MB_OK | MB_ICONERROR);
                    // Returning without EndDialog is what keeps the dialog open. The message box
                    // above runs its own modal loop inside this handler, so the robot answers it
                    // before the dialog's OK press has finished.
                    return TRUE;
                }
                result->name = name;
                result->ticked = ::IsDlgButtonChecked(dialog, kTickBox) == BST_CHECKED;
                result->first_radio = ::IsDlgButtonChecked(dialog, kFirstRadio) == BST_CHECKED;
                result->second_radio = ::IsDlgButtonChecked(dialog, kSecondRadio) == BST_CHECKED;
                ::EndDialog(dialog, IDOK);
                return TRUE;
            }
            // Esc and the caption's close button arrive here as well, as the system turns both
            // into IDCANCEL.
            if (LOWORD(wparam) == IDCANCEL) {
                ::EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    // FALSE hands the message on to the default dialog handling.
    return FALSE;
}

// Returns the id given to EndDialog, IDOK or IDCANCEL. The call is modal, so the local template
// and the result both live as long as the dialog needs them.
INT_PTR ShowNameDialog(NameDialogResult& result) {
    DialogTemplate dialog(L"Name dialog", 200, 100);
    dialog.Add(L"Edit", L"", kNameEdit, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 7, 7, 186, 14);
    dialog.Add(L"Button", L"Tick", kTickBox, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 26, 100, 10);
    // WS_GROUP here opens the radio group and WS_GROUP on OK closes it, so the group is exactly
    // First and Second. Checking one clears the other only within such a group.
    dialog.Add(L"Button", L"First", kFirstRadio, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 40, 100, 10);
    dialog.Add(L"Button", L"Second", kSecondRadio, BS_AUTORADIOBUTTON, 7, 52, 100, 10);
    dialog.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 89, 79, 50, 14);
    dialog.Add(L"Button", L"Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 143, 79, 50, 14);
    return ::DialogBoxIndirectParamW(nullptr, dialog.get(), nullptr, NameDialogProc,
                                     reinterpret_cast<LPARAM>(&result));
}

TEST(UiRobot, ReadsAMessageBoxAndPressesTheScriptedButton) {
    UiRobot robot;
    robot.Answer(IDNO);
    EXPECT_EQ(::MessageBoxW(nullptr, L"Overwrite the file?", L"Robot test", MB_YESNOCANCEL | MB_ICONWARNING), IDNO);

    ASSERT_EQ(robot.Boxes().size(), 1u);
    const Box& box = robot.Boxes()[0];
    EXPECT_EQ(box.title, L"Robot test");
    EXPECT_EQ(box.text, L"Overwrite the file?");
    EXPECT_TRUE(box.message_box);
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    // Captions keep their mnemonic ampersands, and the buttons are expected in this order.
    EXPECT_THAT(box.buttons, ElementsAre(BoxButton{IDYES, L"&Yes"}, BoxButton{IDNO, L"&No"}, BoxButton{IDCANCEL, L"Cancel"}));
    EXPECT_THAT(box.pressed, ElementsAre(IDNO));
    EXPECT_TRUE(box.answered);
    EXPECT_EQ(box.owner, nullptr);
}

// The width and height a PNG file's header gives, or nothing when it is no PNG file.
std::optional<SIZE> PngSize(const std::wstring& path) {
    const UniqueFile file(::_wfopen(path.c_str(), L"rb"));
    if (!file) return std::nullopt;
    // Enough for the 8-byte signature, the length and type of the first chunk (4 bytes each), then
    // the width at offset 16 and the height at 20.
    unsigned char header[24] = {};
    const size_t read = std::fread(header, 1, sizeof header, file.get());
    const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (read != sizeof header || std::memcmp(header, signature, sizeof signature) != 0) return std::nullopt;
    // PNG stores numbers with the highest byte first: 00 00 01 2C gives 1 * 256 + 44 = 300.
    auto big_endian = [&](int at) { return LONG(header[at]) << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3]; };
    return SIZE{big_endian(16), big_endian(20)};
}

// The pictures the robot takes: one file per box pressed, of the whole window, frame included,
// named in order after the titles. (What they show needs a display: tests/visual.)
TEST(UiRobot, TakesAPictureOfEachBoxItAnswers) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // Declared before the robot and so destroyed after it. The enclosing block ends both
        // before COM is shut down.
        ScratchFolder scratch(L"robot-pictures");
        SIZE message_box_size{};
        UiRobot robot;
        robot.TakePictures(scratch.PathOf(L"pictures"));
        // The box is measured in a step before the press, because its window is gone once
        // MessageBoxW returns.
        robot.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                                RECT bounds{};
                                ::GetWindowRect(box, &bounds);
                                message_box_size = {bounds.right - bounds.left, bounds.bottom - bounds.top};
                            }),
                            {UiRobot::Press, IDOK}});
        robot.AnswerDialog({{UiRobot::SetText, kNameEdit, L"Ada"}, {UiRobot::Press, IDOK}});
        ::MessageBoxW(nullptr, L"Saved.", L"Robot: picture 1", MB_OK);
        NameDialogResult result;
        ShowNameDialog(result);

        ASSERT_EQ(robot.Boxes().size(), 2u);
        // The colon and the space in "Robot: picture 1" together become a single hyphen.
        EXPECT_EQ(robot.Boxes()[0].picture, scratch.PathOf(L"pictures\\01-robot-picture-1.png"));
        EXPECT_EQ(robot.Boxes()[1].picture, scratch.PathOf(L"pictures\\02-name-dialog.png"));
        const std::optional<SIZE> size = PngSize(robot.Boxes()[0].picture);
        ASSERT_TRUE(size);
        EXPECT_EQ(size->cx, message_box_size.cx);
        EXPECT_EQ(size->cy, message_box_size.cy);
        EXPECT_TRUE(PngSize(robot.Boxes()[1].picture));
    }
    ::CoUninitialize();
}

TEST(UiRobot, NamesPicturesByNumberAndTitle) {
    struct Case {
        int number;
        const wchar_t* title;
        const wchar_t* name;
    };
    // The number is padded to two digits and letters are lowered. In "Überprüfen: a/b\c" the
    // leading Ü vanishes, the inner ü becomes a hyphen and ": " becomes one hyphen, giving
    // "berpr-fen-a-b-c". A title that leaves nothing over is named "window".
    const Case cases[] = {
        {1, L"About Verrano Publisher", L"01-about-verrano-publisher.png"},
        {12, L"Save As", L"12-save-as.png"},
        {3, L"Überprüfen: a/b\\c", L"03-berpr-fen-a-b-c.png"},
        {4, L"バージョン情報", L"04-window.png"},
        {5, L"", L"05-window.png"},
    };
    for (const Case& c : cases) EXPECT_EQ(sim::PictureFileName(c.number, c.title), c.name) << testing::PrintToString(std::wstring(c.title));
}

TEST(UiRobot, TellsTheMessageBoxIcons) {
    const struct {
        UINT style;
        BoxIcon icon;
    } cases[] = {
        {MB_ICONERROR, BoxIcon::Error},
        {MB_ICONWARNING, BoxIcon::Warning},
        {MB_ICONINFORMATION, BoxIcon::Information},
        {MB_ICONQUESTION, BoxIcon::Question},
        {0, BoxIcon::None},
    };
    UiRobot robot;
    for (const auto& c : cases) {
        robot.Answer(IDOK);
        EXPECT_EQ(::MessageBoxW(nullptr, L"text", L"title", MB_OK | c.style), IDOK);
        // Stops here if nothing was recorded, since back() on an empty list is undefined.
        ASSERT_FALSE(robot.Boxes().empty());
        EXPECT_EQ(robot.Boxes().back().icon, c.icon) << "style " << c.style;
    }
    // One robot serves the whole loop and keeps the earlier records, so there is one for each
    // case.
    EXPECT_EQ(robot.Boxes().size(), std::size(cases));
}

TEST(UiRobot, FillsADialogBeforePressingItsButton) {
    UiRobot robot;
    // The press comes last because it closes the dialog, and the controls go with it.
    robot.AnswerDialog({{UiRobot::SetText, kNameEdit, L"C:\\parts\\flange.sldprt"},
                        {UiRobot::Check, kTickBox},
                        {UiRobot::Check, kSecondRadio},
                        {UiRobot::Press, IDOK}});
    NameDialogResult result;
    EXPECT_EQ(ShowNameDialog(result), IDOK);

    EXPECT_EQ(result.name, L"C:\\parts\\flange.sldprt");
    EXPECT_TRUE(result.ticked);
    EXPECT_FALSE(result.first_radio) << "ticking a radio button takes the check from its group";
    EXPECT_TRUE(result.second_radio);

    ASSERT_EQ(robot.Boxes().size(), 1u);
    const Box& box = robot.Boxes()[0];
    EXPECT_EQ(box.title, L"Name dialog");
    EXPECT_FALSE(box.message_box);
    EXPECT_THAT(box.buttons, ElementsAre(BoxButton{IDOK, L"OK"}, BoxButton{IDCANCEL, L"Cancel"}));
    // Control and ControlText give the state when the dialog was first shown: First checked by
    // WM_INITDIALOG, the name empty. ClosingControl gives the state after the steps had run.
    ASSERT_NE(box.Control(kFirstRadio), nullptr);
    EXPECT_EQ(box.Control(kFirstRadio)->check, BST_CHECKED) << "as first shown";
    EXPECT_EQ(box.ControlText(kNameEdit), L"");
    ASSERT_NE(box.ClosingControl(kNameEdit), nullptr);
    EXPECT_EQ(box.ClosingControl(kNameEdit)->text, L"C:\\parts\\flange.sldprt") << "as it closed";
    EXPECT_EQ(box.ClosingControl(kSecondRadio)->check, BST_CHECKED);
}

// The refusal box comes and goes inside the dialog's OK handler; the dialog then needs a
// second answer, and gets the next one in the queue.
TEST(UiRobot, ADialogThatStaysOpenTakesTheNextAnswer) {
    UiRobot robot;
    robot.Answer(IDOK);  // the dialog, with no name yet
    robot.Answer(IDOK);  // the refusal box
    robot.AnswerDialog({{UiRobot::SetText, kNameEdit, L"flange"}, {UiRobot::Press, IDOK}});
    NameDialogResult result;
    EXPECT_EQ(ShowNameDialog(result), IDOK);
    EXPECT_EQ(result.refusals, 1);
    EXPECT_EQ(result.name, L"flange");

    // Three answers but two records: the dialog keeps one record holding both of its presses.
    // Records stand in the order the boxes appeared, so the refusal box comes second.
    ASSERT_EQ(robot.Boxes().size(), 2u);
    EXPECT_EQ(robot.Boxes()[0].title, L"Name dialog");
    EXPECT_THAT(robot.Boxes()[0].pressed, ElementsAre(IDOK, IDOK));
    EXPECT_EQ(robot.Boxes()[1].text, L"Enter a name.");
    EXPECT_EQ(robot.Boxes()[1].icon, BoxIcon::Error);
    EXPECT_EQ(robot.Boxes()[1].owner, robot.Boxes()[0].window);
}

TEST(UiRobot, InspectSeesTheBoxWhileItIsShown) {
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                   nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    // Both flags start at the opposite of what is expected, so the test also fails if the
    // inspection never runs.
    bool owner_enabled_meanwhile = true;
    bool box_visible_meanwhile = false;
    UiRobot robot;
    robot.AnswerDialog({UiRobot::Inspect([&](HWND box) {
                            owner_enabled_meanwhile = ::IsWindowEnabled(owner);
                            box_visible_meanwhile = ::IsWindowVisible(box);
                        }),
                        {UiRobot::Press, IDOK}});
    EXPECT_EQ(::MessageBoxW(owner, L"text", L"title", MB_OK), IDOK);
    EXPECT_TRUE(box_visible_meanwhile);
    EXPECT_FALSE(owner_enabled_meanwhile) << "a box disables its owner while it is up";
    ASSERT_EQ(robot.Boxes().size(), 1u);
    EXPECT_EQ(robot.Boxes()[0].owner, owner);
    EXPECT_FALSE(robot.Boxes()[0].owner_enabled);
    EXPECT_TRUE(::IsWindowEnabled(owner));
    ::DestroyWindow(owner);
}

// Without an answer the robot takes the most cautious button there is, and the test fails.
TEST(UiRobot, ABoxWithoutAnAnswerIsClosedCautiouslyAndFailsTheTest) {
    // The expected order of caution is Cancel where the box has it, then No, then OK.
    const struct {
        UINT style;
        int expected;
    } cases[] = {
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_OK, IDOK},
    };
    for (const auto& c : cases) {
        int result = 0;
        // The macro wants exactly one non-fatal failure containing the given text. The robot must
        // be destroyed inside the block, or its report would count against this test instead.
        EXPECT_NONFATAL_FAILURE(
            {
                UiRobot robot;
                result = ::MessageBoxW(nullptr, L"Unexpected question", L"Nobody asked", c.style);
            },
            "no answer was scripted");
        EXPECT_EQ(result, c.expected) << "style " << c.style;
    }
}

TEST(UiRobot, ADialogWithoutAnAnswerIsClosedToo) {
    INT_PTR result = 0;
    NameDialogResult ignored;
    EXPECT_NONFATAL_FAILURE(
        {
            UiRobot robot;
            result = ShowNameDialog(ignored);
        },
        "\"Name dialog\"");
    EXPECT_EQ(result, IDCANCEL);
}

// Wine ends a box with any id it is sent: without the refusal a Yes/No question answered with
// Cancel would hand back IDCANCEL, which no user could have given.
TEST(UiRobot, APressOfAButtonTheBoxLacksFailsTheTestAndClosesItCautiously) {
    // In the first case the answer asks for Cancel (2), but the box has only Yes (6) and No (7):
    // the failure names all three ids, and the box is closed with No.
    const struct {
        UINT style;
        int pressed;
        int expected;
        const char* message;
    } cases[] = {
        {MB_YESNO, IDCANCEL, IDNO, "has no button 2 to press (its buttons: 6 \"&Yes\", 7 \"&No\")"},
        {MB_OK, IDNO, IDOK, "has no button 7 to press (its buttons: 1 \"OK\")"},
        {MB_OKCANCEL, IDYES, IDCANCEL, "has no button 6"},
    };
    for (const auto& c : cases) {
        int result = 0;
        EXPECT_NONFATAL_FAILURE(
            {
                UiRobot robot;
                robot.Answer(c.pressed);
                result = ::MessageBoxW(nullptr, L"Publish anyway?", L"Robot test", c.style);
            },
            c.message);
        EXPECT_EQ(result, c.expected) << "style " << c.style;
    }
    NameDialogResult ignored;
    INT_PTR closed = 0;
    EXPECT_NONFATAL_FAILURE(
        {
            UiRobot robot;
            robot.AnswerDialog({{UiRobot::Press, 999}});
            closed = ShowNameDialog(ignored);
        },
        "has no button 999");
    EXPECT_EQ(closed, IDCANCEL);
}

// The code under test renames a box's buttons when it is activated, as the add-in's message boxes
// do. A box that comes up without activation is activated by the robot, and read after the renaming.
TEST(UiRobot, ABoxShownWithoutActivationIsActivatedAndReadAsTheUserSeesIt) {
    UiRobot robot;
    // Static because a lambda passed as a hook procedure must not capture anything, yet has to
    // reach the handle.
    static HHOOK renamer = nullptr;
    renamer = ::SetWindowsHookExW(
        WH_CBT,
        [](int code, WPARAM wparam, LPARAM lparam) -> LRESULT {
            // For HCBT_ACTIVATE the wparam is the window about to become active, so the caption
            // changes before activation is complete. The hook covers this thread only.
            if (code == HCBT_ACTIVATE) ::SetDlgItemTextW(reinterpret_cast<HWND>(wparam), IDOK, L"Publish");
            return ::CallNextHookEx(renamer, code, wparam, lparam);
        },
        nullptr, ::GetCurrentThreadId());
    ASSERT_NE(renamer, nullptr);
    robot.Answer(IDOK);

    DialogTemplate dialog(L"Quiet dialog", 200, 60);
    dialog.Add(L"Button", L"OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 143, 39, 50, 14);
    NameDialogResult unused;
    // A modeless dialog: the call returns at once, so the test has to pump the messages itself
    // below.
    HWND window = ::CreateDialogIndirectParamW(
        nullptr, dialog.get(), nullptr,
        [](HWND self, UINT message, WPARAM wparam, LPARAM) -> INT_PTR {
            // A modeless dialog is ended with DestroyWindow, not EndDialog. FALSE in reply to
            // WM_INITDIALOG also keeps the system from setting the default focus.
            if (message != WM_COMMAND || LOWORD(wparam) != IDOK) return FALSE;
            ::DestroyWindow(self);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&unused));
    ASSERT_NE(window, nullptr);
    ::ShowWindow(window, SW_SHOWNOACTIVATE);
    EXPECT_NE(::GetActiveWindow(), window) << "the case needs a box that is up but not active";
    MSG message;
    // IsWindow is tested first, so the loop does not wait for another message once the press has
    // destroyed the dialog.
    while (::IsWindow(window) && ::GetMessageW(&message, nullptr, 0, 0) > 0)
        if (!::IsDialogMessageW(window, &message)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    ::UnhookWindowsHookEx(renamer);

    ASSERT_EQ(robot.Boxes().size(), 1u);
    // The template says "OK"; reading "Publish" shows that the buttons were read after activation.
    EXPECT_THAT(robot.Boxes()[0].buttons, ElementsAre(BoxButton{IDOK, L"Publish"}));
    EXPECT_THAT(robot.Boxes()[0].pressed, ElementsAre(IDOK));
}

TEST(UiRobot, AnAnswerNoBoxAskedForFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(
        {
            UiRobot robot;
            robot.Answer(IDOK);
        },
        "never used");
}

TEST(UiRobot, AStepOnAMissingControlIsReported) {
    // The scripted press is Cancel, so the empty name is not refused and no second box opens that
    // would need an answer.
    NameDialogResult result;
    EXPECT_NONFATAL_FAILURE(
        {
            UiRobot robot;
            robot.AnswerDialog({{UiRobot::SetText, 999, L"lost"}, {UiRobot::Press, IDCANCEL}});
            ShowNameDialog(result);
        },
        "no control 999");
}

}  // namespace
}  // namespace vrp::test
