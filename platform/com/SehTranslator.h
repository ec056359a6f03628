#pragma once
// Hardware faults (access violations and the like) raised inside guarded calls into the CAM
// application become C++ exceptions of this type, so the caller can recover instead of the
// fault taking the whole host process down.
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

struct SE_Exception {
    std::uint32_t code;
};

namespace vrp {

namespace fault_guard_detail {
// Calls body(context) in a frame whose own exception handler translates a hardware fault that no
// handler nearer the fault took: the fault then leaves body as SE_Exception{code}, and the
// destructors between the fault and here run on the way out. Any other exception passes
// untouched. Works on any thread; nothing to install.
extern "C" void vrp_RunFaultGuarded(void (*body)(void*), void* context);
}  // namespace fault_guard_detail

// Runs call() with the translation above and gives back what it returns. Guards nest; a fault
// outside every guard is the process's own business. Code that can fault must be compiled with
// -fnon-call-exceptions (the project compiles everything with it), so that its destructors run.
template <class Call>
auto FaultGuarded(Call&& call) -> decltype(call()) {
    using Result = decltype(call());
    using Callable = std::remove_reference_t<Call>;
    if constexpr (std::is_void_v<Result>) {
        Callable* target = std::addressof(call);
        fault_guard_detail::vrp_RunFaultGuarded([](void* context) { (**static_cast<Callable**>(context))(); }, &target);
    } else {
        static_assert(!std::is_reference_v<Result>, "a guarded call returns a value");
        struct Frame {
            Callable* call;
            std::optional<Result> result;
        } frame{std::addressof(call), std::nullopt};
        fault_guard_detail::vrp_RunFaultGuarded([](void* context) {
            Frame& frame = *static_cast<Frame*>(context);
            frame.result.emplace((*frame.call)());
        }, &frame);
        return std::move(*frame.result);
    }
}

}  // namespace vrp
