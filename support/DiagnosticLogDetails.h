#pragma once
// Detail lines: the facts behind the fixed lines of the diagnostic log, written right after the
// line they belong to (which versions ran, which CAM answered, what a failed call returned). They
// carry one mark, so a reader that looks for the fixed lines can pass over them and support can
// pick them out. They name paths, versions and results, never the content of a user's files.
#include <windows.h>

#include <string>
#include <string_view>

namespace vrp {

// What every detail line's text starts with.
inline constexpr wchar_t kLogDetailMark[] = L"Detail: ";

void LogDetail(std::wstring_view text) noexcept;

// "0x800706BA (RPC_S_SERVER_UNAVAILABLE)"; the bare number for a result without a known name.
std::wstring HResultText(HRESULT hr);

// "Detail: <call> returned HRESULT 0x80004005 (E_FAIL)", then ", <outcome>" when one is given
// (what the caller got: a success that hands back nothing is a failure too).
void LogCallResult(std::wstring_view call, HRESULT hr, std::wstring_view outcome = {}) noexcept;

// "2 (ERROR_FILE_NOT_FOUND)"; the bare number for a code without a known name.
std::wstring Win32ErrorText(DWORD code);

// "Detail: <call> returned error 2 (ERROR_FILE_NOT_FOUND)", then ", <outcome>" when one is given.
void LogWin32Result(std::wstring_view call, DWORD code, std::wstring_view outcome = {}) noexcept;

// "1.0.0.1": the file version of the module's own version resource; empty when it has none.
std::wstring ModuleFileVersion(HMODULE module);

// What the exception being handled was, for a catch (...): "hardware fault 0xC0000005" for a
// fault the translator turned into an exception, else its type in words.
std::wstring CurrentExceptionText();

}  // namespace vrp
