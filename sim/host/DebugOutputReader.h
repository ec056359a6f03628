#pragma once
// Reads what this process sends to the debugger output (OutputDebugStringW / A) while the reader
// lives, as a debugger would see it, without being one: each string reaches the system as a
// debug-print exception, and a vectored exception handler sees that exception before the system
// answers it. The strings are left to go on as before. Only strings sent on the thread that made
// the reader are kept; readers nest (on one thread), the innermost one reads.
#include <windows.h>

#include <string>
#include <vector>

namespace vrp::sim {

class DebugOutputReader {
public:
    DebugOutputReader();
    ~DebugOutputReader();
    DebugOutputReader(const DebugOutputReader&) = delete;
    DebugOutputReader& operator=(const DebugOutputReader&) = delete;

    // Each string as it was sent, control characters included.
    const std::vector<std::wstring>& Lines() const noexcept { return lines_; }
    std::vector<std::wstring> Take() noexcept;

private:
    static LONG CALLBACK Handler(EXCEPTION_POINTERS* info);
    void Read(const EXCEPTION_RECORD& record) noexcept;

    DWORD thread_;
    void* handler_;
    DebugOutputReader* outer_;
    bool last_was_wide_ = false;
    std::vector<std::wstring> lines_;
};

}  // namespace vrp::sim
