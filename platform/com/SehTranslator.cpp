#include "SehTranslator.h"

#include <windows.h>
#include <mutex>

namespace vrp {
namespace {

thread_local bool t_armed = false;
thread_local std::uint32_t t_pending_code = 0;

void* g_handler = nullptr;
std::mutex g_handler_mutex;

// Entered "called" from the faulting instruction: the handler below pushed the faulting
// address + 1 as return address, so the unwinder finds the call-site entry of the function
// that faulted and runs its destructors on the way out.
[[noreturn]] __attribute__((used, noinline)) void ThrowPendingSeException() {
    throw SE_Exception{t_pending_code};
}

// Only genuine hardware/system errors are translated; C++ throws (0x20474343), debugger
// notifications and the informational codes that Windows raises in normal operation pass.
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
    case EXCEPTION_STACK_OVERFLOW:
        return true;
    default:
        return false;
    }
}

LONG CALLBACK TranslateFault(EXCEPTION_POINTERS* info) {
    if (!t_armed) return EXCEPTION_CONTINUE_SEARCH;
    const DWORD code = info->ExceptionRecord->ExceptionCode;
    if (!IsHardwareFault(code) || code == EXCEPTION_STACK_OVERFLOW) return EXCEPTION_CONTINUE_SEARCH;
    if (info->ExceptionRecord->ExceptionFlags & EXCEPTION_NONCONTINUABLE) return EXCEPTION_CONTINUE_SEARCH;

    CONTEXT* context = info->ContextRecord;
    t_pending_code = code;
    DWORD64 image_base = 0;
    if (::RtlLookupFunctionEntry(context->Rip, &image_base, nullptr)) {
        // Faulted inside a function: make it look as if that instruction called the thrower.
        context->Rsp -= sizeof(DWORD64);
        *reinterpret_cast<DWORD64*>(context->Rsp) = context->Rip + 1;
    }
    // Otherwise the fault is a call through a bad pointer: the caller's return address is
    // already on the stack, exactly where the thrower's own return address would be.
    context->Rip = reinterpret_cast<DWORD64>(&ThrowPendingSeException);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void InstallSehTranslator() noexcept {
    {
        std::lock_guard lock(g_handler_mutex);
        if (!g_handler) g_handler = ::AddVectoredExceptionHandler(1, TranslateFault);
    }
    t_armed = g_handler != nullptr;
}

void RemoveSehTranslatorForThread() noexcept { t_armed = false; }

bool SehTranslatorInstalledForThread() noexcept { return t_armed; }

void ShutdownSehTranslator() noexcept {
    std::lock_guard lock(g_handler_mutex);
    if (g_handler) {
        ::RemoveVectoredExceptionHandler(g_handler);
        g_handler = nullptr;
    }
}

}  // namespace vrp
