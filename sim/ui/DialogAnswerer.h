#pragma once
// Answers the file dialogs (save-as and open) and the reference-file dialog (template 300) that
// come up on this thread while it lives, the way the scenario's [page] steps say; message boxes
// and other dialogs are left to HostBoxAnswerer. Made after the HostBoxAnswerer, it hears of a
// window first and keeps the activation of the dialogs it answers from the box answerer, which
// would press their default button.
//
// A dialog is served once it is the newest open dialog of the thread, visible and enabled: one
// whose answer opens another (the reference dialog's browse) goes on when that one has gone. A
// file dialog gets its path written into the file name box and OK, or Cancel. A reference dialog
// gets its browse button (292) pressed when the answer names a file (the next file dialog is
// then answered with that file), its radio button and field 307 set, and then its accept button
// (293) or Cancel. A dialog still open after its answer (it refused the path, or the accept
// test failed) is cancelled, and ended after that. A dialog no answer was given for is
// cancelled at once. Each of these is a problem: printed, and kept for Done().
#include "sim/ui/DialogStack.h"
#include "sim/ui/ScenarioAnswers.h"
#include "sim/ui/WindowWatch.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <vector>

namespace vrp::sim {

class DialogAnswerer : private WindowWatcher {
public:
    using Print = std::function<void(const std::wstring&)>;

    explicit DialogAnswerer(Print print);
    ~DialogAnswerer() override = default;
    DialogAnswerer(const DialogAnswerer&) = delete;
    DialogAnswerer& operator=(const DialogAnswerer&) = delete;

    // The answers for the dialogs the next action opens, each kind in order (paths in full).
    void Expect(std::vector<SaveAsAnswer> save_as, std::vector<ReferenceDialogAnswer> reference);
    // The problems since the last Done, answers that no dialog asked for included; forgets
    // those answers.
    std::vector<std::wstring> Done();

private:
    enum class Kind { Unknown, File, Reference, Other };
    enum class Stage { New, Browsing, Closing, Cancelled, Ended };
    struct Answering {
        Kind kind = Kind::Unknown;
        Stage stage = Stage::New;
        ReferenceDialogAnswer reference;  // the answer it is playing
        bool browse_answered = false;     // its browse showed a file dialog
        std::wstring path;                // the file dialog's answer
    };
    using Tracked = DialogStack<Answering>::Entry;

    void DialogCreated(HWND window) override;
    bool DialogActivated(HWND window) override;
    void WindowDestroyed(HWND window) override;
    // A handler that runs a message loop while it is being answered is not answered again.
    void Tick() override;
    static Kind Classify(HWND window);
    void ServeFile(Tracked& dialog);
    std::optional<SaveAsAnswer> NextFileAnswer();
    void ServeReference(Tracked& dialog);
    void FillReference(Tracked& dialog);
    void StillOpen(Tracked& dialog, const std::wstring& why);
    void Press(HWND window, int id);
    void Problem(std::wstring text);
    void Say(const std::wstring& line) const;

    Print print_;
    DialogStack<Answering> dialogs_;
    std::deque<SaveAsAnswer> save_as_;
    std::deque<ReferenceDialogAnswer> reference_;
    std::vector<std::wstring> problems_;
    WindowWatch watch_;  // last: it calls into the members above until it goes
};

}  // namespace vrp::sim
