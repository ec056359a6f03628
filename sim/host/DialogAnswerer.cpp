#include "sim/host/DialogAnswerer.h"

#include "sim/host/DialogClaim.h"
#include "sim/host/WindowText.h"

#include "resources/DialogIds.h"

#include <commdlg.h>
#include <dlgs.h>

#include <utility>

namespace vrp::sim {
namespace {

thread_local DialogAnswerer* t_dialogs = nullptr;

constexpr UINT kTickMilliseconds = 20;
// A dialog made but not yet visible is still being built; past this it never will be.
constexpr DWORD kShowTimeoutMilliseconds = 3000;

std::wstring ControlText(HWND dialog, int id) {
    HWND control = ::GetDlgItem(dialog, id);
    return control ? WindowText(control) : std::wstring();
}

// Wine reports other processes' activations to a thread hook too: only this thread's are ours.
bool IsTopLevelDialog(HWND window, LONG style) {
    wchar_t class_name[16] = {};
    return window && ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId() && !(style & WS_CHILD) &&
           ::GetClassNameW(window, class_name, 16) && std::wstring(class_name) == L"#32770";
}

bool IsChecked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::wstring RadioText(HWND dialog) {
    return IsChecked(dialog, IDC_REF_OPTION_0)   ? L"295"
           : IsChecked(dialog, IDC_REF_OPTION_1) ? L"296"
                                                 : L"none";
}

// The reference dialog's fields as the user sees them.
std::wstring ReferenceFields(HWND dialog) {
    return L"file \"" + ControlText(dialog, IDC_REF_FILE_PATH) + L"\", time \"" + ControlText(dialog, IDC_REF_FILE_TIME) +
           L"\", option " + RadioText(dialog) + L", text \"" + ControlText(dialog, IDC_REF_TEXT) + L"\"";
}

// A click: the other button of the pair goes off, and the dialog hears BN_CLICKED as from the user.
void ClickRadio(HWND dialog, int id) {
    const int other = id == IDC_REF_OPTION_0 ? IDC_REF_OPTION_1 : IDC_REF_OPTION_0;
    ::CheckDlgButton(dialog, other, BST_UNCHECKED);
    ::CheckDlgButton(dialog, id, BST_CHECKED);
    ::SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

std::wstring Quoted(const std::wstring& title) { return L"\"" + title + L"\""; }

}  // namespace

DialogAnswerer::DialogAnswerer(Print print) : print_(std::move(print)) {
    previous_ = t_dialogs;
    t_dialogs = this;
    hook_.reset(::SetWindowsHookExW(WH_CBT, &DialogAnswerer::Hook, nullptr, ::GetCurrentThreadId()));
    // A thread timer: whichever modal loop is running dispatches it.
    timer_ = ::SetTimer(nullptr, 0, kTickMilliseconds, &DialogAnswerer::Tick);
    if (!hook_ || !timer_) Problem(L"the dialog answerer cannot watch this thread's dialogs");
}

DialogAnswerer::~DialogAnswerer() {
    if (timer_) ::KillTimer(nullptr, timer_);
    hook_.reset();
    t_dialogs = previous_;
}

void DialogAnswerer::Expect(std::vector<SaveAsAnswer> save_as, std::vector<ReferenceDialogAnswer> reference) {
    save_as_.assign(std::make_move_iterator(save_as.begin()), std::make_move_iterator(save_as.end()));
    reference_.assign(std::make_move_iterator(reference.begin()), std::make_move_iterator(reference.end()));
}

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

LRESULT CALLBACK DialogAnswerer::Hook(int code, WPARAM wparam, LPARAM lparam) noexcept {
    DialogAnswerer* self = t_dialogs;
    if (code >= 0 && self) {
        try {
            HWND window = reinterpret_cast<HWND>(wparam);
            if (code == HCBT_CREATEWND) {
                // The creation parameters carry the style the window is being made with.
                if (IsTopLevelDialog(window, reinterpret_cast<CBT_CREATEWNDW*>(lparam)->lpcs->style)) {
                    self->Track(window);
                    ClaimDialog(window);  // until it is known to be the box answerer's
                }
            } else if (code == HCBT_ACTIVATE) {
                if (IsTopLevelDialog(window, ::GetWindowLongW(window, GWL_STYLE))) {
                    Tracked* dialog = self->Track(window);
                    if (dialog->kind == Kind::Unknown) dialog->kind = Classify(window);
                    if (dialog->kind == Kind::Other) ReleaseDialogClaim(window);
                    // Not passed on: the box answerer would press their default button.
                    if (dialog->kind == Kind::File || dialog->kind == Kind::Reference) return 0;
                }
            } else if (code == HCBT_DESTROYWND) {
                ReleaseDialogClaim(window);
                self->tracked_.remove_if([window](const Tracked& dialog) { return dialog.window == window; });
            }
        } catch (...) {
            // Out of memory: the dialog goes unanswered here and is cancelled as unscripted.
        }
    }
    return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

void CALLBACK DialogAnswerer::Tick(HWND, UINT, UINT_PTR, DWORD) noexcept {
    DialogAnswerer* self = t_dialogs;
    // A handler that runs a message loop while it is being answered must not be answered again.
    if (!self || self->serving_) return;
    self->serving_ = true;
    try {
        self->Serve();
    } catch (...) {
    }
    self->serving_ = false;
}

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

DialogAnswerer::Tracked* DialogAnswerer::Track(HWND window) {
    for (Tracked& dialog : tracked_)
        if (dialog.window == window) return &dialog;
    Tracked dialog;
    dialog.window = window;
    dialog.created_at = ::GetTickCount();
    tracked_.push_back(std::move(dialog));
    return &tracked_.back();
}

// The newest dialog decides: while it is being built nothing happens, and an older one goes on
// only once every newer one has gone or was hidden by its EndDialog.
void DialogAnswerer::Serve() {
    for (auto it = tracked_.rbegin(); it != tracked_.rend(); ++it) {
        Tracked& dialog = *it;
        if (!::IsWindow(dialog.window)) continue;
        if (!::IsWindowVisible(dialog.window)) {
            if (!dialog.shown && ::GetTickCount() - dialog.created_at < kShowTimeoutMilliseconds) return;
            continue;
        }
        dialog.shown = true;
        if (dialog.kind == Kind::Unknown) dialog.kind = Classify(dialog.window);
        if (dialog.kind == Kind::Other) {
            ReleaseDialogClaim(dialog.window);  // the box answerer's
            return;
        }
        if (!::IsWindowEnabled(dialog.window)) return;  // something else is open over it
        if (dialog.kind == Kind::File) ServeFile(dialog);
        else ServeReference(dialog);
        return;
    }
}

void DialogAnswerer::ServeFile(Tracked& dialog) {
    const std::wstring title = WindowText(dialog.window);
    switch (dialog.stage) {
    case Stage::New: {
        // Opened by a reference dialog's browse: that dialog's answer names the file.
        std::optional<SaveAsAnswer> answer;
        for (Tracked& other : tracked_) {
            if (other.kind == Kind::Reference && other.stage == Stage::Browsing && !other.browse_answered) {
                other.browse_answered = true;
                answer = SaveAsAnswer{false, other.reference.file.value_or(L"")};
            }
        }
        if (!answer && !save_as_.empty()) {
            answer = std::move(save_as_.front());
            save_as_.pop_front();
        }
        if (!answer) {
            Problem(L"file dialog " + Quoted(title) + L" came up, but the scenario has no answer for it; cancelled");
            Press(dialog.window, IDCANCEL);
            dialog.stage = Stage::Cancelled;
            return;
        }
        dialog.stage = Stage::Closing;
        if (answer->cancel) {
            Say(L"  file dialog " + Quoted(title) + L" -> Cancel");
            Press(dialog.window, IDCANCEL);
            return;
        }
        dialog.path = answer->path;
        Say(L"  file dialog " + Quoted(title) + L": file name " + dialog.path + L" -> OK");
        ::SendMessageW(dialog.window, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(dialog.path.c_str()));
        Press(dialog.window, IDOK);
        return;
    }
    case Stage::Closing:
        StillOpen(dialog, dialog.path.empty() ? L"still open after Cancel" : L"did not take " + dialog.path);
        return;
    case Stage::Browsing:
    case Stage::Cancelled:
        Problem(L"file dialog " + Quoted(title) + L" is still open after Cancel; ended");
        ::EndDialog(dialog.window, IDCANCEL);
        dialog.stage = Stage::Ended;
        return;
    case Stage::Ended:
        return;
    }
}

void DialogAnswerer::ServeReference(Tracked& dialog) {
    const std::wstring title = WindowText(dialog.window);
    switch (dialog.stage) {
    case Stage::New:
        Say(L"  dialog " + Quoted(title) + L" (reference file) shows " + ReferenceFields(dialog.window));
        if (reference_.empty()) {
            Problem(L"reference-file dialog came up, but the scenario has no answer for it; cancelled");
            Press(dialog.window, IDCANCEL);
            dialog.stage = Stage::Cancelled;
            return;
        }
        dialog.reference = std::move(reference_.front());
        reference_.pop_front();
        if (dialog.reference.file) {
            Say(L"    browse (292) for " + *dialog.reference.file);
            dialog.stage = Stage::Browsing;
            Press(dialog.window, IDC_REF_BROWSE);
            return;
        }
        FillReference(dialog);
        return;
    case Stage::Browsing:
        if (!dialog.browse_answered) Problem(L"the reference-file dialog's browse button showed no file dialog");
        FillReference(dialog);
        return;
    case Stage::Closing:
        StillOpen(dialog, dialog.reference.accept ? L"still open after Accept" : L"still open after Cancel");
        return;
    case Stage::Cancelled:
        Problem(L"reference-file dialog is still open after Cancel; ended");
        ::EndDialog(dialog.window, IDCANCEL);
        dialog.stage = Stage::Ended;
        return;
    case Stage::Ended:
        return;
    }
}

void DialogAnswerer::FillReference(Tracked& dialog) {
    const ReferenceDialogAnswer& answer = dialog.reference;
    if (answer.option) ClickRadio(dialog.window, *answer.option == 0 ? IDC_REF_OPTION_0 : IDC_REF_OPTION_1);
    if (answer.text) ::SetDlgItemTextW(dialog.window, IDC_REF_TEXT, answer.text->c_str());
    Say(L"    " + ReferenceFields(dialog.window) + (answer.accept ? L" -> Accept (293)" : L" -> Cancel"));
    dialog.stage = Stage::Closing;
    Press(dialog.window, answer.accept ? IDC_REF_ACCEPT : IDCANCEL);
}

void DialogAnswerer::StillOpen(Tracked& dialog, const std::wstring& why) {
    const wchar_t* kind = dialog.kind == Kind::File ? L"file dialog " : L"reference-file dialog ";
    Problem(kind + Quoted(WindowText(dialog.window)) + L" " + why + L"; cancelled");
    dialog.stage = Stage::Cancelled;
    Press(dialog.window, IDCANCEL);
}

// Posted, as from the user: the dialog handles it from its own loop once this tick is over.
void DialogAnswerer::Press(HWND window, int id) {
    HWND button = ::GetDlgItem(window, id);
    // Cancel is the Escape key as well: a dialog without that button still hears it.
    if (id != IDCANCEL && (!button || !::IsWindowEnabled(button))) {
        Problem(L"the dialog has no enabled button " + std::to_wstring(id) + L" to press; cancelled");
        id = IDCANCEL;
        button = ::GetDlgItem(window, id);
    }
    ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void DialogAnswerer::Problem(std::wstring text) {
    Say(L"  problem: " + text);
    problems_.push_back(std::move(text));
}

void DialogAnswerer::Say(const std::wstring& line) const {
    if (print_) print_(line);
}

}  // namespace vrp::sim
