#include "sim/host/SimObject.h"

#include "sim/host/HostModel.h"

namespace vrp::sim {

SimObjectBase::SimObjectBase(HostModel* model, const std::wstring& wanted_name)
    : model_(model), name_(model->Register(this, wanted_name)) {}

SimObjectBase::~SimObjectBase() {
    if (model_) model_->Unregister(this);
}

ULONG SimObjectBase::RefCount() noexcept {
    IUnknown* identity = Identity();
    // The extra reference lets the Release below pass the over-release check: with 2 references,
    // both the host's, it runs at 3 and answers 2.
    identity->AddRef();
    return identity->Release();
}

bool SimObjectBase::IsOverRelease(ULONG refs) const noexcept try {
    if (!model_ || refs > host_refs_) return false;
    model_->NoteOverRelease(name_);
    return true;
} catch (...) {
    // Noting the release can throw; it is still refused, so the object stays alive.
    return true;
}

bool SimObjectBase::RefusesInterface(REFIID iid) const noexcept {
    return model_ && model_->RefusesInterface(name_, iid);
}

HostCall SimObjectBase::Enter(const wchar_t* op, std::vector<std::wstring> args) const {
    if (!model_) return HostCall::Fail(CO_E_OBJNOTCONNECTED);
    return model_->Enter(name_, op, std::move(args));
}

std::wstring SimObjectBase::ObjectArg(IUnknown* object) const {
    return model_ ? model_->ObjectText(object) : std::wstring(L"object");
}

std::wstring SimObjectBase::VariantArg(const VARIANT& value) const {
    return model_ ? model_->VariantText(value) : std::wstring(L"(variant)");
}

}  // namespace vrp::sim
