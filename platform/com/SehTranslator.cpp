#include "SehTranslator.h"

#include <windows.h>
#include <mutex>

namespace vrp {
namespace {

// The per-thread state lives in a Win32 TLS slot rather than in thread_local: the handler runs
// inside exception dispatch, where MinGW's emulated TLS could allocate on first use.
// Value: bit 0 = installed on this thread, the rest = depth of open guard scopes.
DWORD g_tls_index = TLS_OUT_OF_INDEXES;
void* g_handler = nullptr;
std::mutex g_handler_mutex;

constexpr std::uintptr_t kInstalled = 1;
constexpr std::uintptr_t kOneScope = 2;

std::uintptr_t ThreadState() noexcept {
    return g_tls_index == TLS_OUT_OF_INDEXES ? 0 : reinterpret_cast<std::uintptr_t>(::TlsGetValue(g_tls_index));
}

void SetThreadState(std::uintptr_t state) noexcept {
    if (g_tls_index != TLS_OUT_OF_INDEXES) ::TlsSetValue(g_tls_index, reinterpret_cast<void*>(state));
}

// Entered "called" from the faulting instruction with the code in the first argument register:
// the handler below made the faulting address + 1 the return address, so the unwinder finds the
// call-site entry of the function that faulted and runs its destructors on the way out.
[[noreturn]] __attribute__((used, noinline)) void ThrowSeException(std::uint32_t code) { throw SE_Exception{code}; }

// Only genuine hardware faults are translated; C++ throws (0x20474343), debugger notifications
// and the informational codes that Windows raises in normal operation pass.
bool IsHardwareFault(DWORD code) noexcept {
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
        return true;
    default:
        return false;  // a stack overflow leaves no stack to unwind on
    }
}

LONG CALLBACK TranslateFault(EXCEPTION_POINTERS* info) {
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!IsHardwareFault(code)) return EXCEPTION_CONTINUE_SEARCH;
    const std::uintptr_t state = ThreadState();
    if (!(state & kInstalled) || state < kOneScope) return EXCEPTION_CONTINUE_SEARCH;
    if (info->ExceptionRecord->ExceptionFlags & EXCEPTION_NONCONTINUABLE) return EXCEPTION_CONTINUE_SEARCH;

    CONTEXT* context = info->ContextRecord;
    DWORD64 image_base = 0;
    if (::RtlLookupFunctionEntry(context->Rip, &image_base, nullptr)) {
        // Faulted inside a function: make it look as if that instruction called the thrower.
        context->Rsp -= sizeof(DWORD64);
        *reinterpret_cast<DWORD64*>(context->Rsp) = context->Rip + 1;
    }
    // Otherwise the fault is a call through a bad pointer: the caller's return address is
    // already on the stack, exactly where the thrower's own return address would be.
    context->Rcx = code;
    context->Rip = reinterpret_cast<DWORD64>(&ThrowSeException);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void InstallSehTranslator() noexcept {
    {
        std::lock_guard lock(g_handler_mutex);
        if (g_tls_index == TLS_OUT_OF_INDEXES) g_tls_index = ::TlsAlloc();
        if (g_tls_index == TLS_OUT_OF_INDEXES) return;
        if (!g_handler) g_handler = ::AddVectoredExceptionHandler(1, TranslateFault);
        if (!g_handler) return;
    }
    SetThreadState(ThreadState() | kInstalled);
}

void RemoveSehTranslatorForThread() noexcept { SetThreadState(ThreadState() & ~kInstalled); }

bool SehTranslatorInstalledForThread() noexcept { return ThreadState() & kInstalled; }

FaultGuardScope::FaultGuardScope() noexcept { SetThreadState(ThreadState() + kOneScope); }

FaultGuardScope::~FaultGuardScope() { SetThreadState(ThreadState() - kOneScope); }

void ShutdownSehTranslator() noexcept {
    std::lock_guard lock(g_handler_mutex);
    if (g_handler) {
        ::RemoveVectoredExceptionHandler(g_handler);
        g_handler = nullptr;
    }
    if (g_tls_index != TLS_OUT_OF_INDEXES) {
        ::TlsFree(g_tls_index);
        g_tls_index = TLS_OUT_OF_INDEXES;
    }
}

}  // namespace vrp
