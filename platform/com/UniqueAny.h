#pragma once
// Move-only owners for the handle types the add-in touches. One template, one line per type,
// so every handle has exactly one owner and one way to be closed.
#include <windows.h>
#include <oleauto.h>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace vrp {

template <class T, auto Close, auto Invalid>
class UniqueAny {
public:
    UniqueAny() noexcept = default;
    explicit UniqueAny(T value) noexcept : value_(value) {}
    UniqueAny(UniqueAny&& other) noexcept : value_(other.release()) {}
    UniqueAny& operator=(UniqueAny&& other) noexcept {
        // The source gives up the handle before this object closes its old one, so the two never
        // hold the same handle.
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueAny(const UniqueAny&) = delete;
    UniqueAny& operator=(const UniqueAny&) = delete;
    ~UniqueAny() { reset(); }

    T get() const noexcept { return value_; }
    bool valid() const noexcept { return value_ != invalid(); }
    explicit operator bool() const noexcept { return valid(); }

    // For [out] parameters: the callee writes straight into the member, so a handle still held
    // would leak if it were not closed first.
    T* put() noexcept {
        reset();
        return &value_;
    }
    [[nodiscard]] T release() noexcept { return std::exchange(value_, invalid()); }
    // Don't pass the handle already held: it would be closed and yet stay stored.
    void reset(T value = invalid()) noexcept {
        T old = std::exchange(value_, value);
        if (old != invalid()) Close(old);
    }

private:
    // A pointer made from an integer can't be a template argument, so "none" comes in as a number;
    // through intptr_t, -1 widens to all bits set, which is INVALID_HANDLE_VALUE.
    static T invalid() noexcept { return reinterpret_cast<T>(static_cast<intptr_t>(Invalid)); }
    T value_ = invalid();
};

namespace close {
inline void handle(HANDLE h) noexcept { ::CloseHandle(h); }
inline void key(HKEY k) noexcept { ::RegCloseKey(k); }
inline void module(HMODULE m) noexcept { ::FreeLibrary(m); }
inline void file(FILE* f) noexcept { std::fclose(f); }
inline void bstr(BSTR s) noexcept { ::SysFreeString(s); }
inline void safearray(SAFEARRAY* a) noexcept { ::SafeArrayDestroy(a); }
inline void find(HANDLE h) noexcept { ::FindClose(h); }
inline void gdi(HGDIOBJ o) noexcept { ::DeleteObject(o); }
inline void memory_dc(HDC dc) noexcept { ::DeleteDC(dc); }
inline void icon(HICON i) noexcept { ::DestroyIcon(i); }
inline void hook(HHOOK h) noexcept { ::UnhookWindowsHookEx(h); }
// Waits for a callback of the timer that is running.
inline void queue_timer(HANDLE t) noexcept { ::DeleteTimerQueueTimer(nullptr, t, INVALID_HANDLE_VALUE); }
}  // namespace close

// Handles whose "none" is null, and the file handles whose "none" is INVALID_HANDLE_VALUE.
using UniqueHandle = UniqueAny<HANDLE, close::handle, 0>;
using UniqueFileHandle = UniqueAny<HANDLE, close::handle, -1>;
using UniqueFindHandle = UniqueAny<HANDLE, close::find, -1>;
using UniqueHkey = UniqueAny<HKEY, close::key, 0>;
using UniqueHmodule = UniqueAny<HMODULE, close::module, 0>;
using UniqueFile = UniqueAny<FILE*, close::file, 0>;
using UniqueBstr = UniqueAny<BSTR, close::bstr, 0>;
using UniqueSafeArray = UniqueAny<SAFEARRAY*, close::safearray, 0>;
using UniqueHbitmap = UniqueAny<HBITMAP, close::gdi, 0>;
using UniqueHfont = UniqueAny<HFONT, close::gdi, 0>;
using UniqueMemoryDc = UniqueAny<HDC, close::memory_dc, 0>;  // made by CreateCompatibleDC
using UniqueHicon = UniqueAny<HICON, close::icon, 0>;
using UniqueHhook = UniqueAny<HHOOK, close::hook, 0>;
using UniqueQueueTimer = UniqueAny<HANDLE, close::queue_timer, 0>;  // of the default timer queue

}  // namespace vrp
