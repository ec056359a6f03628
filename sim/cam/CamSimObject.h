#pragma once
// Base of every CAM object of the stand-in: listed with the shared state while it lives,
// refuses the interfaces the scenario takes away, and runs each method through Call(), which
// journals it and applies the scenario's failures.
#include "sim/cam/CamSimState.h"

#include "com/ComObject.h"
#include "com/SehTranslator.h"
#include "com/Strings.h"

#include <memory>
#include <new>
#include <string>
#include <vector>

namespace vrp::camsim {

// The stand-in is another program in the tests that link it beside the add-in's code: its objects
// take no module lock, so DllCanUnloadNow and the tests' "no module locks left" checks see the
// add-in's objects only.
template <class Derived, class... Interfaces>
class CamSimObject : public BasicComObject<Derived, NoModuleLock, Interfaces...>, public CamLiveObject {
    using Base = BasicComObject<Derived, NoModuleLock, Interfaces...>;

public:
    void* FindInterface(REFIID iid) noexcept {
        if (state_->Refuses(iid) || !static_cast<Derived*>(this)->Answers(iid)) return nullptr;
        return Base::FindInterface(iid);
    }

    ULONG ProbeReferences() noexcept override {
        this->AddRef();
        return this->Release();
    }
    const wchar_t* Kind() const noexcept override { return kind_; }

    const std::shared_ptr<CamSimState>& state() const noexcept { return state_; }

    // Derived classes hide this to answer some of their table's interfaces only sometimes.
    bool Answers(REFIID) const noexcept { return true; }

protected:
    CamSimObject(std::shared_ptr<CamSimState> state, const wchar_t* kind) noexcept
        : state_(std::move(state)), kind_(kind) {
        state_->AddLive(this);
    }
    ~CamSimObject() override { state_->RemoveLive(this); }

    // Journals op with the arguments make_args() gives, then does what the scenario says: fail,
    // succeed with empty outputs (the method clears them before the call), fault, or run body.
    // Methods clear their outputs first, so a failed call leaves them empty. Exceptions end as
    // HRESULTs, except the translated fault, which reaches the caller the way the fault itself
    // would from a crashing CAM.
    template <class Args, class Body>
    HRESULT Call(const wchar_t* op, Args&& make_args, Body&& body) {
        try {
            const CallAction action = state_->Enter(op, make_args());
            switch (action.what) {
            case CallAction::Fault: RaiseInjectedFault(); return E_UNEXPECTED;
            case CallAction::Hang: return state_->Hang();
            case CallAction::Fail: return action.hr;
            case CallAction::NoObject: return S_OK;
            case CallAction::Proceed: break;
            }
            const HRESULT hr = body();
            return SUCCEEDED(hr) && action.hr != S_OK ? action.hr : hr;
        } catch (const SE_Exception&) {
            throw;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;
        }
    }

    template <class Body>
    HRESULT Call(const wchar_t* op, Body&& body) {
        return Call(op, [] { return std::vector<std::wstring>(); }, std::forward<Body>(body));
    }

    // A string getter: out is cleared first, then receives a copy of text if the call proceeds.
    HRESULT CallGivingText(const wchar_t* op, BSTR* out, const std::wstring& text) {
        if (out) *out = nullptr;
        return Call(op, [&]() -> HRESULT {
            if (!out) return E_POINTER;
            *out = MakeBstr(text).release();
            return *out ? S_OK : E_OUTOFMEMORY;
        });
    }

private:
    std::shared_ptr<CamSimState> state_;
    const wchar_t* kind_;
};

inline std::wstring BoolArg(VARIANT_BOOL value) { return std::to_wstring(static_cast<int>(value)); }

inline std::wstring BstrArg(BSTR value) { return value ? std::wstring(value, ::SysStringLen(value)) : std::wstring(); }

}  // namespace vrp::camsim
