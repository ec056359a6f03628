#pragma once
// Owner of the EXCEPINFO an IDispatch::Invoke may fill: the strings a failed call put there are
// freed when it goes, whether the caller looked at them or not.
#include <oaidl.h>
#include <oleauto.h>

namespace vrp {

class UniqueExcepInfo {
public:
    UniqueExcepInfo() noexcept = default;
    ~UniqueExcepInfo() { reset(); }
    UniqueExcepInfo(const UniqueExcepInfo&) = delete;
    UniqueExcepInfo& operator=(const UniqueExcepInfo&) = delete;

    // For Invoke's out parameter: what an earlier call left is freed first.
    EXCEPINFO* put() noexcept {
        reset();
        return &info_;
    }
    const EXCEPINFO& get() const noexcept { return info_; }
    // For the deferred fill-in, which writes into the filled structure.
    EXCEPINFO& get_mutable() noexcept { return info_; }
    SCODE scode() const noexcept { return info_.scode; }

    void reset() noexcept {
        ::SysFreeString(info_.bstrSource);
        ::SysFreeString(info_.bstrDescription);
        ::SysFreeString(info_.bstrHelpFile);
        info_ = EXCEPINFO{};
    }

private:
    EXCEPINFO info_{};
};

}  // namespace vrp
