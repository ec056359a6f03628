/*
 * Turns nested FeatureSetup lists into linked features and answers the calls that walk them.
 * MakeChain builds the whole tree up front, and the walking calls then only read it. Siblings on
 * every level share the one link next_, and is_sub_ decides which of the two "next" calls may
 * follow it.
 */
#include "sim/host/HostFeature.h"

#include "com/Strings.h"

namespace vrp::sim {

HostRef<HostFeature> HostFeature::MakeChain(HostModel* model, const std::wstring& prefix,
                                            const std::vector<FeatureSetup>& setups, bool sub_features) {
    // Built from the last to the first, so each feature can take the one after it.
    HostRef<HostFeature> next;
    // For A, B, C it makes C with no successor, then B holding C, then A holding B, and returns A.
    // An empty list returns null, which also ends the recursion below.
    for (auto setup = setups.rbegin(); setup != setups.rend(); ++setup) {
        ComPtr<HostFeature> feature = Make<HostFeature>(model, prefix, setup->name, sub_features);
        feature->next_ = std::move(next);
        // The path grows with the depth: Sketch1 under Boss1 in Bracket asks for the name
        // "feature:Bracket:Boss1/Sketch1".
        feature->first_sub_ = MakeChain(model, prefix + setup->name + L"/", setup->sub_features, true);
        next = HostRef<HostFeature>(feature.get());
    }
    return next;
}

HostFeature::HostFeature(HostModel* model, const std::wstring& name_prefix, const std::wstring& feature_name,
                         bool is_sub)
    : SimObject(model, name_prefix + feature_name), feature_name_(feature_name), is_sub_(is_sub) {}

// The caller has to null *out first: an absent feature leaves it as it is and still answers S_OK,
// which is how a walk ends.
HRESULT HostFeature::Answer(const HostRef<HostFeature>& feature, IHostFeature** out) const noexcept {
    if (feature) {
        feature->AddRef();
        *out = feature.get();
    }
    return S_OK;
}

STDMETHODIMP HostFeature::HostGetFeatureName(BSTR* feature_name) noexcept try {
    const HostCall call = Enter(L"HostGetFeatureName");
    if (!feature_name) return E_POINTER;
    *feature_name = nullptr;
    if (!call.proceed()) return call.hr();
    UniqueBstr copy = MakeBstr(feature_name_);
    if (!copy) return E_OUTOFMEMORY;
    *feature_name = copy.release();
    return S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostFeature::HostGetFirstSubFeature(IHostFeature** first_sub_feature) noexcept try {
    const HostCall call = Enter(L"HostGetFirstSubFeature");
    if (!first_sub_feature) return E_POINTER;
    *first_sub_feature = nullptr;
    if (!call.proceed()) return call.hr();
    return Answer(first_sub_, first_sub_feature);
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostFeature::HostGetNextSubFeature(IHostFeature** next_sub_feature) noexcept try {
    const HostCall call = Enter(L"HostGetNextSubFeature");
    if (!next_sub_feature) return E_POINTER;
    *next_sub_feature = nullptr;
    if (!call.proceed()) return call.hr();
    // Only a sub-feature has sub-feature siblings; a top-level feature answers none.
    return is_sub_ ? Answer(next_, next_sub_feature) : S_OK;
} catch (...) {
    return CurrentExceptionResult();
}

STDMETHODIMP HostFeature::HostGetNextFeature(IHostFeature** next_feature) noexcept try {
    const HostCall call = Enter(L"HostGetNextFeature");
    if (!next_feature) return E_POINTER;
    *next_feature = nullptr;
    if (!call.proceed()) return call.hr();
    // A sub-feature may well have a next_, but that is a sibling on its own level, so the answer
    // here is S_OK with null.
    return is_sub_ ? S_OK : Answer(next_, next_feature);
} catch (...) {
    return CurrentExceptionResult();
}

}  // namespace vrp::sim
