#pragma once
// What a window shows as its text, for the sandbox host's answerers that read boxes and dialogs.
#include <windows.h>

#include <string>

namespace vrp::sim {

inline std::wstring WindowText(HWND window) {
    const int length = ::GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    text.resize(static_cast<size_t>(::GetWindowTextW(window, text.data(), length + 1)));
    return text;
}

}  // namespace vrp::sim
