#pragma once
// Marks a piece of work as running for as long as the guard lives. A second guard made on the
// same flag while the work runs has not entered: it leaves the flag to the first, and its
// owner turns back.
namespace vrp {

class ReentryGuard {
public:
    explicit ReentryGuard(bool& running) noexcept : running_(running), entered_(!running) { running_ = true; }
    ~ReentryGuard() {
        if (entered_) running_ = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    bool Entered() const noexcept { return entered_; }

private:
    bool& running_;
    const bool entered_;
};

}  // namespace vrp
