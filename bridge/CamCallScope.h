#pragma once
// The add-in's own calls to the CAM application go through a CamCallScope: each call is run on
// the CAM thread (CamThread.h) while this thread, the host's, waits with its messages pumped as
// COM's own wait does (PumpedWait.h). A call that has waited the patience time lets its caller's
// asker choose between waiting on and giving up (the user's Wait / Cancel box, supplied from
// above the bridge, shown on this thread); giving up hands the host back at once, whatever the
// CAM application does. A call given up on goes on on the CAM thread until the CAM application
// answers or goes, and is then let go there; it keeps the module loaded meanwhile.
//
// Once the user gave up, the CAM application is given up on for the rest of the command (a host
// command, a press of Publish; see CamCommandScope): later calls of the command are not made, and
// the releases of the CAM objects are left to the CAM thread instead of being waited for.
//
// What this keeps for the connection (patience, the command's answer, the question being up)
// lives in the add-in context in force (CamCallState); each call takes the connection's log to
// the CAM thread with it.
//
// A call given up on may run after its caller is gone: it owns (captures by value) what it
// touches, and borrows CAM objects only from owners that let go of them through a scope, which
// the CAM thread does after every call posted before.
#include "com/ApartmentThread.h"
#include "com/ComPtr.h"
#include "com/MessageFilter.h"
#include "support/AddinContext.h"

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vrp {

class CamCallScope {
public:
    static constexpr DWORD kPatienceMilliseconds = CamCallState::kDefaultPatienceMilliseconds;

    // ask_to_keep_waiting is asked once a call has waited the patience time: true waits on.
    explicit CamCallScope(PatientMessageFilter::KeepWaiting ask_to_keep_waiting);
    ~CamCallScope();
    CamCallScope(const CamCallScope&) = delete;
    CamCallScope& operator=(const CamCallScope&) = delete;

    // True when call ran to its end on the CAM thread (what it threw is thrown here); false when
    // the user gave up, now or earlier in the command.
    bool Run(std::function<void()> call);

    // What call hands back, or nothing when the user gave up; a result that comes too late is
    // let go on the CAM thread.
    template <class Call>
    auto Get(Call call) -> std::optional<std::invoke_result_t<Call&>>;

    // The one way CAM objects are let go of: owner (a ComPtr, a shared_ptr, any movable holder)
    // moves to the CAM thread at once and is empty here; there, after every call posted before
    // it, let_go runs on it (for a holder shared with others that must let go of its CAM objects
    // whoever else still holds it) and it is destroyed. Waited for like a call, or, once the user
    // gave up, left to run when the calls before it end. What it throws is nobody's concern.
    template <class Owner, class LetGo>
    void Release(Owner& owner, LetGo let_go);
    template <class Owner>
    void Release(Owner& owner) {
        Release(owner, [](Owner&) noexcept {});
    }

    // The user gave up on a call of this scope, or of the command it belongs to.
    bool GaveUpHere() const noexcept { return given_up_->load(); }
    // How often this scope has asked whether to keep waiting.
    int QuestionsAsked() const noexcept { return questions_asked_; }
    // The user gave up on a call of the command under way.
    static bool GaveUp() noexcept;

    // Tests wait less than a user would (in the context in force); returns the patience before.
    static DWORD SetPatienceForTesting(DWORD milliseconds) noexcept;

private:
    std::shared_ptr<ApartmentWork> Post(std::function<void()> call);
    void PostRelease(std::function<void()> release);
    bool WaitOrGiveUp(ApartmentWork& work);
    bool AskToKeepWaiting();

    PatientMessageFilter::KeepWaiting ask_;
    std::shared_ptr<std::atomic<bool>> given_up_;
    int questions_asked_ = 0;
};

template <class Call>
auto CamCallScope::Get(Call call) -> std::optional<std::invoke_result_t<Call&>> {
    using Result = std::invoke_result_t<Call&>;
    auto result = std::make_shared<std::optional<Result>>();
    if (Run([call = std::move(call), result]() mutable { result->emplace(call()); })) return std::move(*result);
    Release(result);
    return std::nullopt;
}

template <class Owner, class LetGo>
void CamCallScope::Release(Owner& owner, LetGo let_go) {
    if constexpr (std::is_constructible_v<bool, const Owner&>) {
        if (!static_cast<bool>(owner)) return;
    }
    auto held = std::make_shared<Owner>(std::move(owner));
    owner = Owner{};
    PostRelease([held = std::move(held), let_go = std::move(let_go)]() mutable {
        let_go(*held);
        held.reset();
    });
}

// One command of the user (a host command, a press of Publish): the CAM application may be
// waited for again, whatever an earlier command gave up on. A command started from inside
// another (from one of its boxes) gives the enclosing command's answer back when it ends.
class CamCommandScope {
public:
    CamCommandScope() noexcept;
    ~CamCommandScope();
    CamCommandScope(const CamCommandScope&) = delete;
    CamCommandScope& operator=(const CamCommandScope&) = delete;

    // A command is under way: its boxes and waits run the host's messages.
    static bool Running() noexcept;

private:
    bool enclosing_gave_up_;
};

}  // namespace vrp
