#include "sim/host/DebugOutputReader.h"

#include <utility>

namespace vrp::sim {
namespace {

// The codes the system raises for OutputDebugStringA and OutputDebugStringW.
constexpr DWORD kDebugPrint = 0x40010006;
constexpr DWORD kDebugPrintWide = 0x4001000A;

DebugOutputReader* g_reader = nullptr;

std::wstring FromAnsi(const char* text, size_t length) {
    if (!text || length == 0) return {};
    const int size = ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) ::MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), size);
    return wide;
}

}  // namespace

DebugOutputReader::DebugOutputReader() : thread_(::GetCurrentThreadId()), handler_(nullptr), outer_(g_reader) {
    // One handler for all nested readers, owned by the outermost: it hands each string to the
    // innermost.
    if (!outer_) handler_ = ::AddVectoredExceptionHandler(1, Handler);
    g_reader = this;
}

DebugOutputReader::~DebugOutputReader() {
    if (handler_) ::RemoveVectoredExceptionHandler(handler_);
    g_reader = outer_;
}

std::vector<std::wstring> DebugOutputReader::Take() noexcept { return std::exchange(lines_, {}); }

LONG CALLBACK DebugOutputReader::Handler(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info ? info->ExceptionRecord : nullptr;
    if (record && g_reader && (record->ExceptionCode == kDebugPrint || record->ExceptionCode == kDebugPrintWide))
        g_reader->Read(*record);
    return EXCEPTION_CONTINUE_SEARCH;
}

void DebugOutputReader::Read(const EXCEPTION_RECORD& record) noexcept try {
    if (::GetCurrentThreadId() != thread_ || record.NumberParameters < 2 || !record.ExceptionInformation[1]) return;
    // Both carry the length with the terminating null, then the text.
    const size_t length = record.ExceptionInformation[0] ? record.ExceptionInformation[0] - 1 : 0;
    if (record.ExceptionCode == kDebugPrintWide) {
        lines_.emplace_back(reinterpret_cast<const wchar_t*>(record.ExceptionInformation[1]), length);
        last_was_wide_ = true;
        return;
    }
    // A wide string nobody took comes round again as its narrow copy.
    if (std::exchange(last_was_wide_, false)) return;
    lines_.push_back(FromAnsi(reinterpret_cast<const char*>(record.ExceptionInformation[1]), length));
} catch (...) {
}

}  // namespace vrp::sim
