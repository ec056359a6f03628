/*
 * Plays scripted answers into dialogs, one small step per tick, with a stage kept for each dialog.
 * Creation claims a window, activation or a tick finds out its kind, and Tick then serves only the
 * newest open dialog. A step posts a button press and sets the next stage; if the dialog is still
 * there when it is next served, the press did not close it, and the stage says what follows.
 * Expect has to load the answers before the action that opens the dialogs, and Done collects the
 * problems after it.
 */
#include "sim/ui/DialogAnswerer.h"

#include "sim/ui/DialogClaim.h"
#include "sim/ui/DialogWindows.h"

#include "resources/DialogIds.h"

#include <commdlg.h>
#include <dlgs.h>

#include <utility>

namespace vrp::sim {
namespace {

constexpr UINT kTickMilliseconds = 20;

std::wstring ControlText(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    return control ? WindowText(control) : std::wstring();
}

bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The radio button that is on, by its caption.
std::wstring RadioText(HWND dialog) {
    // The first checked button of the two wins; "none" means that neither is on.
    for (int id : {IDC_REF_OPTION_0, IDC_REF_OPTION_1})
        if (IsChecked(dialog, id)) return L"\"" + Caption(::GetDlgItem(dialog, id)) + L"\"";
    return L"none";
}

// The reference dialog's fields as the user sees them.
std::wstring ReferenceFields(HWND dialog) {
    return L"file \"" + ControlText(dialog, IDC_REF_FILE_PATH) + L"\", time \"" + ControlText(dialog, IDC_REF_FILE_TIME) +
           L"\", option " + RadioText(dialog) + L", text \"" + ControlText(dialog, IDC_REF_TEXT) + L"\"";
}

// A click: the other button of the pair goes off, and the dialog hears BN_CLICKED as from the user.
void ClickRadio(HWND dialog, int id) {
    // CheckDlgButton changes only the marks and notifies nobody, hence the explicit BN_CLICKED. It
    // is sent, not posted, so the dialog's handler has finished before the caller goes on to the
    // other fields.
    const int other = id == IDC_REF_OPTION_0 ? IDC_REF_OPTION_1 : IDC_REF_OPTION_0;
    ::CheckDlgButton(dialog, other, BST_UNCHECKED);
    ::CheckDlgButton(dialog, id, BST_CHECKED);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::wstring Quoted(const std::wstring& title) { return L"\"" + title + L"\""; }

}  // namespace

DialogAnswerer::DialogAnswerer(Print print)
    : print_(std::move(print)), watch_(*this, kTickMilliseconds, TickNesting::Refused) {
    // Problem can be used here because print_ and problems_ are declared before watch_ and so
    // already exist.
    if (!watch_.Watching()) Problem(L"the dialog answerer cannot watch this thread's dialogs");
}

// Replaces the answers left from before without reporting them, so call Done first if they matter.
// Problems already collected stay.
void DialogAnswerer::Expect(std::vector<SaveAsAnswer> save_as, std::vector<ReferenceDialogAnswer> reference) {
    save_as_.assign(std::make_move_iterator(save_as.begin()), std::make_move_iterator(save_as.end()));
    reference_.assign(std::make_move_iterator(reference.begin()), std::make_move_iterator(reference.end()));
}

// Leftover answers are turned into problems before the list is handed out, so they belong to the
// action that failed to use them. The exchange leaves problems_ empty for the next one.
std::vector<std::wstring> DialogAnswerer::Done() {
    if (!save_as_.empty())
        Problem(std::to_wstring(save_as_.size()) + L" file dialog answer(s) not used: no file dialog came up");
    if (!reference_.empty())
        Problem(std::to_wstring(reference_.size()) +
                L" reference-file dialog answer(s) not used: no reference-file dialog came up");
    save_as_.clear();
    reference_.clear();
    return std::exchange(problems_, {});
}

// The kind stays Unknown here, as the controls that Classify looks for may not exist yet.
void DialogAnswerer::DialogCreated(HWND window) {
    dialogs_.Track(window);
    ClaimDialog(window);  // until it is known to be the box answerer's
}

// Returning true keeps the activation from the box answerer. The kind is worked out once and then
// kept, so later activations get the same reply.
bool DialogAnswerer::DialogActivated(HWND window) {
    Answering& dialog = dialogs_.Track(window).state;
    if (dialog.kind == Kind::Unknown) dialog.kind = Classify(window);
    if (dialog.kind == Kind::Other) ReleaseDialogClaim(window);
    // Kept from the box answerer: it would press their default button.
    return dialog.kind == Kind::File || dialog.kind == Kind::Reference;
}

// Windows can give the handle to a later window; an entry left behind would make that one start at
// the old dialog's stage.
void DialogAnswerer::WindowDestroyed(HWND window) {
    ReleaseDialogClaim(window);
    dialogs_.Forget(window);
}

void DialogAnswerer::Tick() {
    Tracked* dialog = dialogs_.Newest();
    if (!dialog) return;
    // A dialog can be shown without having been activated, so its kind may still be open here.
    if (dialog->state.kind == Kind::Unknown) dialog->state.kind = Classify(dialog->window);
    if (dialog->state.kind == Kind::Other) {
        ReleaseDialogClaim(dialog->window);  // the box answerer's
        return;
    }
    // Leaving the stage alone matters: a file dialog with a question box over it, for instance, is
    // not yet counted as one that stayed open.
    if (!::IsWindowEnabled(dialog->window)) return;  // something else is open over it
    if (dialog->state.kind == Kind::File) ServeFile(*dialog);
    else ServeReference(*dialog);
}

// The reference dialog is tested first and needs all seven of its controls. A file dialog needs OK
// and either of the two file name boxes; whatever fits neither is Other.
DialogAnswerer::Kind DialogAnswerer::Classify(HWND window) {
    const int reference_controls[] = {IDC_REF_FILE_PATH, IDC_REF_BROWSE, IDC_REF_OPTION_0, IDC_REF_OPTION_1,
                                      IDC_REF_TEXT,      IDC_REF_FILE_TIME, IDC_REF_ACCEPT};
    bool reference = true;
    for (int id : reference_controls) reference = reference && ::GetDlgItem(window, id);
    if (reference) return Kind::Reference;
    // The file name box of the Explorer-style dialog, or of the old style.
    if ((::GetDlgItem(window, cmb13) || ::GetDlgItem(window, edt1)) && ::GetDlgItem(window, IDOK)) return Kind::File;
    return Kind::Other;
}

// Takes one step per call. For a refused path the stages run New, Closing, Cancelled, Ended: OK is
// pressed, then Cancel, then EndDialog is called, each only if the dialog is still open and
// enabled.
void DialogAnswerer::ServeFile(Tracked& dialog) {
    const std::wstring title = WindowText(dialog.window);
    switch (dialog.state.stage) {
    case Stage::New: {
        std::optional<SaveAsAnswer> answer = NextFileAnswer();
        if (!answer) {
            Problem(L"file dialog " + Quoted(title) + L" came up, but the scenario has no answer for it; cancelled");
            Press(dialog.window, IDCANCEL);
            // Cancelled rather than Closing: Cancel has been tried already, so the next step is
            // EndDialog.
            dialog.state.stage = Stage::Cancelled;
            return;
        }
        dialog.state.stage = Stage::Closing;
        // On Cancel the path stays empty, and the Closing stage picks its message by that.
        if (answer->cancel) {
            Say(L"  file dialog " + Quoted(title) + L" -> Cancel");
            Press(dialog.window, IDCANCEL);
            return;
        }
        dialog.state.path = answer->path;
        Say(L"  file dialog " + Quoted(title) + L": file name " + dialog.state.path + L" -> OK");
        ::SendMessageW(dialog.window, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(dialog.state.path.c_str()));
        Press(dialog.window, IDOK);
        return;
    }
    case Stage::Closing:
        StillOpen(dialog, dialog.state.path.empty() ? L"still open after Cancel" : L"did not take " + dialog.state.path);
        return;
    // Only ServeReference sets Browsing; a file dialog arrives here as Cancelled.
    case Stage::Browsing:
    case Stage::Cancelled:
        Problem(L"file dialog " + Quoted(title) + L" is still open after Cancel; ended");
        ::EndDialog(dialog.window, IDCANCEL);
        dialog.state.stage = Stage::Ended;
        return;
    // Nothing more is done while the window waits to be destroyed, so the problem is not reported
    // again on each tick.
    case Stage::Ended:
        return;
    }
}

// Opened by a reference dialog's browse: that dialog's answer names the file; else the next
// file dialog answer of the scenario.
std::optional<SaveAsAnswer> DialogAnswerer::NextFileAnswer() {
    // A browsing reference dialog comes before the queue. With one save-as answer queued and a
    // browse under way, the file dialog gets the reference answer's file and the queue still holds
    // one.
    std::optional<SaveAsAnswer> answer;
    for (Tracked& other : dialogs_.Entries()) {
        Answering& browsing = other.state;
        if (browsing.kind == Kind::Reference && browsing.stage == Stage::Browsing && !browsing.browse_answered) {
            // Marks the browse as served, so a second file dialog does not get the same file, and
            // ServeReference knows that one came up.
            browsing.browse_answered = true;
            answer = SaveAsAnswer{false, browsing.reference.file.value_or(L"")};
        }
    }
    if (!answer && !save_as_.empty()) {
        answer = std::move(save_as_.front());
        save_as_.pop_front();
    }
    return answer;
}

void DialogAnswerer::ServeReference(Tracked& dialog) {
    const std::wstring title = WindowText(dialog.window);
    switch (dialog.state.stage) {
    case Stage::New:
        // Printed before anything is changed, so the log shows what the dialog came up with.
        Say(L"  dialog " + Quoted(title) + L" (reference file) shows " + ReferenceFields(dialog.window));
        if (reference_.empty()) {
            Problem(L"reference-file dialog came up, but the scenario has no answer for it; cancelled");
            Press(dialog.window, IDCANCEL);
            dialog.state.stage = Stage::Cancelled;
            return;
        }
        // Moved into the dialog's own state because the answer is played over several ticks, while
        // the queue moves on to the next dialog.
        dialog.state.reference = std::move(reference_.front());
        reference_.pop_front();
        if (dialog.state.reference.file) {
            Say(L"    browse (292) for " + *dialog.state.reference.file);
            // NextFileAnswer looks for this stage when the file dialog comes up. The other fields
            // wait until that dialog has gone.
            dialog.state.stage = Stage::Browsing;
            Press(dialog.window, IDC_REF_BROWSE);
            return;
        }
        FillReference(dialog);
        return;
    case Stage::Browsing:
        // Being served again means that no newer dialog is open. If none ever asked for the file,
        // that is noted and the rest of the answer is still played.
        if (!dialog.state.browse_answered) Problem(L"the reference-file dialog's browse button showed no file dialog");
        FillReference(dialog);
        return;
    case Stage::Closing:
        StillOpen(dialog, dialog.state.reference.accept ? L"still open after Accept" : L"still open after Cancel");
        return;
    case Stage::Cancelled:
        Problem(L"reference-file dialog is still open after Cancel; ended");
        ::EndDialog(dialog.window, IDCANCEL);
        dialog.state.stage = Stage::Ended;
        return;
    case Stage::Ended:
        return;
    }
}

void DialogAnswerer::FillReference(Tracked& dialog) {
    const ReferenceDialogAnswer& answer = dialog.state.reference;
    // The click comes before the text, so whatever the dialog's click handler does to the text
    // field is overwritten by the answer. Option 0 picks the first button, any other number the
    // second; an option or text not given leaves the dialog's own value.
    if (answer.option) ClickRadio(dialog.window, *answer.option == 0 ? IDC_REF_OPTION_0 : IDC_REF_OPTION_1);
    if (answer.text) ::SetDlgItemTextW(dialog.window, IDC_REF_TEXT, answer.text->c_str());
    // Read back from the controls, so the log shows what they hold and not what was asked for.
    Say(L"    " + ReferenceFields(dialog.window) + L" -> " +
        ButtonCaption(dialog.window, answer.accept ? IDC_REF_ACCEPT : IDCANCEL));
    dialog.state.stage = Stage::Closing;
    Press(dialog.window, answer.accept ? IDC_REF_ACCEPT : IDCANCEL);
}

// The one retry both kinds of dialog share: it records why, presses Cancel and sets Cancelled,
// from where the next step is EndDialog.
void DialogAnswerer::StillOpen(Tracked& dialog, const std::wstring& why) {
    const wchar_t* kind = dialog.state.kind == Kind::File ? L"file dialog " : L"reference-file dialog ";
    Problem(kind + Quoted(WindowText(dialog.window)) + L" " + why + L"; cancelled");
    dialog.state.stage = Stage::Cancelled;
    Press(dialog.window, IDCANCEL);
}

// Posted, as from the user: the dialog handles it from its own loop once this tick is over.
void DialogAnswerer::Press(HWND window, int id) {
    HWND button = ::GetDlgItem(window, id);
    // Cancel is the Escape key as well: a dialog without that button still hears it.
    if (id != IDCANCEL && (!button || !::IsWindowEnabled(button))) {
        // Falling back to Cancel keeps a dialog from waiting for a press that cannot come. If it
        // has no Cancel button either, the message goes out with a null control handle.
        Problem(L"the dialog has no enabled button " + std::to_wstring(id) + L" to press; cancelled");
        id = IDCANCEL;
        button = ::GetDlgItem(window, id);
    }
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void DialogAnswerer::Problem(std::wstring text) {
    // Printed first, since the text is moved away on the next line.
    Say(L"  problem: " + text);
    problems_.push_back(std::move(text));
}

void DialogAnswerer::Say(const std::wstring& line) const {
    // Calling an empty std::function throws, so the test lets the answerer run without a printer.
    if (print_) print_(line);
}

}  // namespace vrp::sim
