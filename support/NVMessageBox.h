#pragma once
// Every message the add-in shows goes through NVMessageBox: one object per box, which picks icon
// and buttons from its kind, titles the box with the product's title text, can give the Yes, No
// and Cancel buttons captions of their own while the box is shown, and writes a detail line to
// the diagnostic log once the box has gone: what the user read and, for a question, the answer.
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vrp {

enum class MessageBoxKind : std::int32_t {
    Error = 0,
    WarningYesNo = 1,
    WarningYesNoCancel = 2,
    Information = 3,
    InformationYesNo = 4,
    InformationYesNoCancel = 5,
};

// ShowMessageBox's answer for a kind outside the table above; no box was shown.
inline constexpr int kUnknownMessageBoxKind = -101;

class NVMessageBox {
public:
    // Every caller leaves the parent empty; the box is then owned as every modal window of the
    // add-in is (ui::ModalOwner).
    explicit NVMessageBox(MessageBoxKind kind, HWND parent = nullptr) noexcept;

    // Captions of this box's own; the last call decides which buttons are renamed. The buttons
    // keep their ids: a re-captioned Yes still gives 6.
    void SetButtonTexts(std::wstring yes, std::wstring no);
    void SetButtonTexts(std::wstring yes, std::wstring no, std::wstring cancel);

    // The id of the button pressed (IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7). text is the language
    // library's text string_id, made ready; the log names the id.
    int ShowMessageBox(UINT string_id, const std::wstring& text);
    // A text of no table: the log's line names no id.
    int ShowMessageBox(const std::wstring& text);

    // The text is the language library's string id, its %s fields filled with the arguments in
    // order. A box is always shown: a question must never be answered for the user. An id that
    // no text table holds (the add-in itself carries every English text) shows its number and
    // the arguments instead.
    int ShowMessageBoxById(UINT string_id, std::initializer_list<std::wstring_view> arguments = {});

    // Which buttons a box shows under captions of its own.
    enum class Renaming { None, YesNo, YesNoCancel };
    struct ButtonCaptions {
        Renaming renaming = Renaming::None;
        std::wstring yes, no, cancel;
    };

private:
    MessageBoxKind kind_;
    HWND parent_;
    ButtonCaptions captions_;
};

// "box 236 (error): <the text on one line>", and " -> <caption>" when an answer is given (the
// button pressed, as it read); no id when string_id is 0.
std::wstring MessageBoxDetail(UINT string_id, MessageBoxKind kind, const std::wstring& text,
                              const std::wstring& answer);

// The window hook of the question box on screen; null while none is shown.
HHOOK MessageBoxRenamingHook() noexcept;

}  // namespace vrp
