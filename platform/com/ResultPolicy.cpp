#include "com/ResultPolicy.h"

#include <cwchar>
#include <string>

namespace vrp {

void TraceFailure(std::wstring_view call, HRESULT hr) noexcept {
    wchar_t code[24] = {};
    if (std::swprintf(code, std::size(code), L" failed (0x%08X)", static_cast<unsigned>(hr)) < 0) return;
    try {
        std::wstring line = L"VerranoPublisher: ";
        line.append(call).append(code);
        ::OutputDebugStringW(line.c_str());
    } catch (...) {
        // Out of memory while tracing: the trace is for developers, the caller's road goes on.
    }
}

}  // namespace vrp
