#pragma once
// A group box of the PropertyManager page, owning the controls placed in it.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostPage;
class HostPageControl;

class HostPageGroup final : public SimObject<HostPageGroup, TypeLibDispatch<IHostPageGroup, LoadHostApiTypeLib>> {
public:
    HostPageGroup(HostModel* model, HostPage* page, long group_id, const std::wstring& caption, long options);
    ~HostPageGroup() override;

    STDMETHODIMP HostAddGroupControl(long control_id, long control_kind, BSTR caption, long alignment,
                                     long control_options, BSTR tip, IDispatch** control) noexcept override;

    long Id() const noexcept { return id_; }
    const std::wstring& Caption() const noexcept { return caption_; }
    long Options() const noexcept { return options_; }
    std::vector<HostPageControl*> Controls() const;
    // The page goes before a group that a client still holds.
    void Detach() noexcept { page_ = nullptr; }

private:
    HostPage* page_;  // borrowed: the page owns this group
    long id_;
    std::wstring caption_;
    long options_;
    std::vector<HostRef<HostPageControl>> controls_;
};

}  // namespace vrp::sim
