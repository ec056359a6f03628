#pragma once
// Answers the message boxes and dialogs that come up on this thread while it lives, the way a
// scenario says, so a sandbox run never waits for a user. A box whose text is one of the language
// library's strings named in the scenario gets that answer; any other box or dialog gets the
// scenario's default, else its own default button, else Cancel. Each box is reported through the
// print function: title, text and the button pressed.
#include "com/UniqueAny.h"
#include "sim/host/HostScenario.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace vrp::sim {

class HostBoxAnswerer {
public:
    using Print = std::function<void(const std::wstring&)>;

    // language_library: the VRPRes.dll whose strings the answers are keyed by (may be missing:
    // then only the default applies).
    HostBoxAnswerer(const std::vector<HostScenario::Answer>& answers, std::optional<int> default_answer,
                    const std::wstring& language_library, Print print);
    ~HostBoxAnswerer();
    HostBoxAnswerer(const HostBoxAnswerer&) = delete;
    HostBoxAnswerer& operator=(const HostBoxAnswerer&) = delete;

    int BoxesAnswered() const noexcept { return answered_; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wparam, LPARAM lparam);
    void Answer(HWND box);
    static std::wstring DialogTexts(HWND dialog);
    int ChooseButton(HWND box, const std::wstring& text) const;

    struct KnownText {
        std::wstring text;
        int button;
    };

    std::vector<KnownText> texts_;
    std::optional<int> default_answer_;
    Print print_;
    UniqueHhook hook_;
    HostBoxAnswerer* previous_ = nullptr;
    std::set<HWND> seen_;
    int answered_ = 0;
};

// "Yes", "OK", ... for IDYES, IDOK, ...
std::wstring ButtonName(int button);

}  // namespace vrp::sim
