#include "sim/host/HostPageGroup.h"

#include "com/Strings.h"
#include "sim/host/ArgText.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"

namespace vrp::sim {

HostPageGroup::HostPageGroup(HostModel* model, HostPage* page, long group_id, const std::wstring& caption,
                             long options)
    : SimObject(model, L"pagegroup:" + std::to_wstring(group_id)),
      page_(page),
      id_(group_id),
      caption_(caption),
      options_(options) {}

// Defined here, where HostPageControl is a complete type, because destroying controls_ releases
// the controls.
HostPageGroup::~HostPageGroup() = default;

STDMETHODIMP HostPageGroup::HostAddGroupControl(long control_id, long control_kind, BSTR caption, long alignment,
                                                long control_options, BSTR tip, IDispatch** control) noexcept try {
    const HostCall call = Enter(L"HostAddGroupControl", {NumberText(control_id), NumberText(control_kind),
                                                        BstrText(caption), NumberText(alignment),
                                                        NumberText(control_options), BstrText(tip)});
    if (!control) return E_POINTER;
    *control = nullptr;
    if (!call.proceed()) return call.hr();
    // Null once Detach has run; the group can then make no more controls.
    if (!page_) return E_UNEXPECTED;
    ComPtr<HostPageControl> made =
        page_->MakeControl({control_id, control_kind, ToWstring(caption), alignment, control_options,
                            tip ? std::optional<std::wstring>(ToWstring(tip)) : std::nullopt, Name()});
    // An unknown kind is not an error code: the client sees S_OK with a null control.
    if (!made) return S_OK;
    // The group's own counted reference. The AddRef below is a second one, for the client, since
    // AsDispatch adds none.
    controls_.emplace_back(made.get());
    made->AsDispatch()->AddRef();
    *control = made->AsDispatch();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

// The pointers are borrowed and no reference is added for the caller.
std::vector<HostPageControl*> HostPageGroup::Controls() const {
    std::vector<HostPageControl*> controls;
    for (const auto& control : controls_) controls.push_back(control.get());
    return controls;
}

}  // namespace vrp::sim
