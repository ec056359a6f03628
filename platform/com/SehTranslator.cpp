#include "SehTranslator.h"

#include <windows.h>

// Entered "called" from the faulting instruction with the code in the first argument register:
// the guard's handler made the faulting address + 1 the return address, so the unwinder finds the
// call-site entry of the function that faulted and runs its destructors on the way out.
extern "C" [[noreturn]] __attribute__((used, noinline)) void vrp_ThrowSeException(std::uint32_t code) {
    throw SE_Exception{code};
}

// The same for a function without a stack frame of its own: it faults with the stack as its
// caller's call left it, so with the return address pushed the thrower would start 8 bytes off
// the alignment every function expects (and RaiseException faults on that). This entry is made
// with the stack aligned and calls the thrower from there.
extern "C" void vrp_ThrowSeExceptionRealigned();

namespace vrp {
namespace {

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

// Resumes the faulting thread in the thrower as if the faulting instruction had called it.
void RedirectToThrow(CONTEXT& context, DWORD code) noexcept {
    context.Rcx = code;
    DWORD64 image_base = 0;
    if (!::RtlLookupFunctionEntry(context.Rip, &image_base, nullptr)) {
        // A call through a bad pointer, or a leaf function without unwind data: the caller's
        // return address is already on the stack, exactly where the thrower's own would be.
        context.Rip = reinterpret_cast<DWORD64>(&vrp_ThrowSeException);
        return;
    }
    context.Rsp -= sizeof(DWORD64);
    *reinterpret_cast<DWORD64*>(context.Rsp) = context.Rip + 1;
    const bool aligned_as_after_a_call = context.Rsp % 16 == 8;
    context.Rip = aligned_as_after_a_call ? reinterpret_cast<DWORD64>(&vrp_ThrowSeException)
                                          : reinterpret_cast<DWORD64>(&vrp_ThrowSeExceptionRealigned);
}

}  // namespace
}  // namespace vrp

// The guard frame's language-specific handler. The dispatcher reaches it only after every frame
// nearer the fault (and every vectored handler) declined, which is what keeps a fault that code
// under the guard handles itself where it belongs. context is the faulting thread's own context,
// the one the dispatcher resumes on ExceptionContinueExecution.
extern "C" EXCEPTION_DISPOSITION vrp_FaultGuardHandler(EXCEPTION_RECORD* record, void* /*frame*/, CONTEXT* context,
                                                       void* /*dispatch*/) noexcept {
    constexpr DWORD kUnwinding = EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND;
    if (record->ExceptionFlags & (kUnwinding | EXCEPTION_NONCONTINUABLE)) return ExceptionContinueSearch;
    if (!vrp::IsHardwareFault(record->ExceptionCode)) return ExceptionContinueSearch;
    vrp::RedirectToThrow(*context, record->ExceptionCode);
    return ExceptionContinueExecution;
}

// The guard frame: a function of its own so that its handler is ours and not the C++ runtime's
// personality routine. The nop keeps the return address inside this function's range, and the
// frame's unwind codes let C++ exceptions from body unwind through it.
asm(R"(
    .text
    .globl vrp_RunFaultGuarded
    .def vrp_RunFaultGuarded; .scl 2; .type 32; .endef
    .seh_proc vrp_RunFaultGuarded
vrp_RunFaultGuarded:
    .seh_handler vrp_FaultGuardHandler, @except
    subq $40, %rsp
    .seh_stackalloc 40
    .seh_endprologue
    movq %rcx, %rax
    movq %rdx, %rcx
    callq *%rax
    nop
    addq $40, %rsp
    ret
    .seh_endproc

    .globl vrp_ThrowSeExceptionRealigned
    .def vrp_ThrowSeExceptionRealigned; .scl 2; .type 32; .endef
    .seh_proc vrp_ThrowSeExceptionRealigned
vrp_ThrowSeExceptionRealigned:
    subq $32, %rsp
    .seh_stackalloc 32
    .seh_endprologue
    callq vrp_ThrowSeException
    int3
    .seh_endproc
)");

