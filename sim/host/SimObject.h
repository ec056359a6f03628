#pragma once
// Base of every object of the host stand-in. Unlike the add-in's ComObject it takes no module
// lock (the stand-in is another program, and a test linking both must still see the add-in's own
// count), and it registers itself in its model under a stable name, so tests can find it,
// render it in the journal and read its reference count.
#include "com/ComObject.h"

#include <oaidl.h>

#include "sim/host/HostCall.h"

#include <span>
#include <string>
#include <vector>

namespace vrp::sim {

class HostModel;

class SimObjectBase {
public:
    SimObjectBase(const SimObjectBase&) = delete;
    SimObjectBase& operator=(const SimObjectBase&) = delete;

    // Unique within the model: "doc:Bracket", "group:1", "tab:2:Verrano Publisher".
    const std::wstring& Name() const noexcept { return name_; }

    // The object's IUnknown identity.
    virtual IUnknown* Identity() noexcept = 0;

    // All references, read the way Wine's tests do: AddRef, then Release, and look at the answer.
    ULONG RefCount() noexcept;
    // The references other stand-in objects and the model hold (HostRef); the rest belong to
    // whoever the stand-in handed the object to.
    ULONG HostReferences() const noexcept { return host_refs_; }

    // Null once the model is gone; every call then fails.
    HostModel* Model() const noexcept { return model_; }

    // Lets go of whatever outsiders handed in (event sinks, page handlers, callbacks): the model
    // calls this on every live object before it goes, which breaks the cycles a client that never
    // unadvised would otherwise leave behind.
    virtual void ReleaseOutsiders() noexcept {}

    void NoteHostReference(int delta) noexcept { host_refs_ += delta; }
    // True, and noted in the model, when a release at `refs` references would take the object
    // below the references the host itself holds: someone released what they never had.
    bool IsOverRelease(ULONG refs) const noexcept;

    // Whether the model makes this object refuse iid (HostModel::RefuseInterface).
    bool RefusesInterface(REFIID iid) const noexcept;

    // Journals a call made on this object and applies an injected failure (see HostCall).
    HostCall Enter(const wchar_t* op, std::vector<std::wstring> args = {}) const;
    // Arguments for the journal: HostModel::ObjectText and HostModel::VariantText.
    std::wstring ObjectArg(IUnknown* object) const;
    std::wstring VariantArg(const VARIANT& value) const;

protected:
    SimObjectBase(HostModel* model, const std::wstring& wanted_name);
    virtual ~SimObjectBase();

private:
    friend class HostModel;
    HostModel* model_;
    std::wstring name_;
    ULONG host_refs_ = 0;
};

template <class Derived, class... Bases>
class SimObject : public SimObjectBase, public BasicComObject<Derived, NoModuleLock, Bases...> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        if (out && RefusesInterface(iid)) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        return BasicComObject<Derived, NoModuleLock, Bases...>::QueryInterface(iid, out);
    }

    STDMETHODIMP_(ULONG) Release() noexcept override {
        // Destroying the object under the host's own references would crash the stand-in later,
        // far from the fault: it stays, and the model notes the release.
        const ULONG references = this->References();
        if (IsOverRelease(references)) return references;
        return BasicComObject<Derived, NoModuleLock, Bases...>::Release();
    }

    IUnknown* Identity() noexcept override {
        return static_cast<IUnknown*>(static_cast<Derived*>(this)->FindInterface(IID_IUnknown));
    }

protected:
    using SimObjectBase::SimObjectBase;
};

}  // namespace vrp::sim
