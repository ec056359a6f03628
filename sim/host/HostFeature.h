#pragma once
// A feature of a document's feature tree. Each feature holds the next one on its level and its
// first sub-feature, which is exactly how the host's calls walk the tree.
#include "com/TypeLibDispatch.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostRef.h"
#include "sim/host/HostTypeLibrary.h"
#include "sim/host/SimObject.h"

#include "HostApi.h"

namespace vrp::sim {

class HostFeature final : public SimObject<HostFeature, TypeLibDispatch<IHostFeature, LoadHostApiTypeLib>> {
public:
    // Makes the chain of features on one level, each with its own sub-features; null for none.
    static HostRef<HostFeature> MakeChain(HostModel* model, const std::wstring& prefix,
                                          const std::vector<FeatureSetup>& setups, bool sub_features);

    HostFeature(HostModel* model, const std::wstring& name_prefix, const std::wstring& feature_name, bool is_sub);

    STDMETHODIMP HostGetFeatureName(BSTR* feature_name) noexcept override;
    STDMETHODIMP HostGetFirstSubFeature(IHostFeature** first_sub_feature) noexcept override;
    STDMETHODIMP HostGetNextSubFeature(IHostFeature** next_sub_feature) noexcept override;
    STDMETHODIMP HostGetNextFeature(IHostFeature** next_feature) noexcept override;

    const std::wstring& FeatureName() const noexcept { return feature_name_; }

private:
    HRESULT Answer(const HostRef<HostFeature>& feature, IHostFeature** out) const noexcept;

    std::wstring feature_name_;
    bool is_sub_;
    HostRef<HostFeature> next_;
    HostRef<HostFeature> first_sub_;
};

}  // namespace vrp::sim
