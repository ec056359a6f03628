#pragma once
// Sets the calling thread's locale for as long as the scope lives and puts the previous one back
// when it ends, on every path out.
#include <windows.h>

namespace vrp {

class ThreadLocaleScope {
public:
    explicit ThreadLocaleScope(LCID locale) noexcept : previous_(::GetThreadLocale()) {
        // A locale the system refuses leaves the thread as it was; nothing to undo then.
        changed_ = ::SetThreadLocale(locale) != FALSE;
    }
    ~ThreadLocaleScope() {
        if (changed_) ::SetThreadLocale(previous_);
    }
    ThreadLocaleScope(const ThreadLocaleScope&) = delete;
    ThreadLocaleScope& operator=(const ThreadLocaleScope&) = delete;

private:
    LCID previous_;
    bool changed_ = false;
};

}  // namespace vrp
