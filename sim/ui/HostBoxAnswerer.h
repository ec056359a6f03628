#pragma once
// Answers the message boxes and dialogs that come up on this thread while it lives, the way a
// scenario says, so a sandbox run never waits for a user. A box whose text is one of the language
// library's strings named in the scenario gets that answer; any other box or dialog gets the
// scenario's default, else its own default button, else the most cautious button it has (Cancel,
// No, OK). Each box is reported through the print function as the user saw it, on one line:
//   box "<title>": <text> [<button> | <button> ...] -> <button pressed>
// the buttons by the captions they showed (after any renaming by the code that opened the box),
// a dialog's text as its controls' texts in tab order, check boxes and radio buttons with their
// state (check "Caption" on).
//
// Boxes are answered when they are activated, and by a thread timer that looks for boxes that came
// up without being activated. Only a button the box has (visible and enabled) is ever pressed:
// Wine ends a box with any id it is sent. A scenario answer that names a button the box lacks is
// refused and counted; the box then gets its most cautious button.
#include "sim/ui/ScenarioAnswers.h"
#include "sim/ui/WindowWatch.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vrp::sim {

class HostBoxAnswerer : private WindowWatcher {
public:
    using Print = std::function<void(const std::wstring&)>;

    // language_library: the VRPRes.dll whose strings the answers are keyed by (may be missing:
    // then only the default applies).
    HostBoxAnswerer(const std::vector<BoxAnswer>& answers, std::optional<int> default_answer,
                    const std::wstring& language_library, Print print);
    ~HostBoxAnswerer() override = default;
    HostBoxAnswerer(const HostBoxAnswerer&) = delete;
    HostBoxAnswerer& operator=(const HostBoxAnswerer&) = delete;

    int BoxesAnswered() const noexcept { return answered_; }
    // Scenario answers refused because the box did not have their button.
    int Refusals() const noexcept { return refusals_; }

private:
    bool DialogActivated(HWND box) override;
    void WindowDestroyed(HWND window) override { seen_.erase(window); }
    // A box that is up, not covered by a box of its own and not yet answered: it never was activated.
    void Tick() override;
    void Answer(HWND box);
    // The scenario's button for text, or 0 with refused set to its name when the box lacks it.
    int ScenarioButton(HWND box, const std::wstring& text, std::wstring& refused) const;
    int ChooseButton(HWND box, const std::wstring& text, std::wstring& refused) const;

    struct KnownText {
        std::wstring text;
        int button;
    };

    std::vector<KnownText> texts_;
    std::optional<int> default_answer_;
    Print print_;
    std::set<HWND> seen_;  // answered and not yet destroyed
    int answered_ = 0;
    int refusals_ = 0;
    WindowWatch watch_;  // last: it calls into the members above until it goes
};

}  // namespace vrp::sim
