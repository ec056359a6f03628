// The two array builders: element order, untouched outputs, and who owns the references.
#include "com/VariantArrays.h"
#include "com/ComObject.h"
#include "com/Strings.h"
#include "com/Variant.h"

#include <gtest/gtest.h>
#include "tests/support/RefCount.h"

namespace vrp {
namespace {

using test::RefCount;

class Probe final : public ComObject<Probe, IDispatch> {
public:
    static std::span<const InterfaceEntry<Probe>> InterfaceTable() noexcept {
        static const InterfaceEntry<Probe> table[] = {Interface<Probe, IDispatch>()};
        return table;
    }
    STDMETHODIMP GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return E_NOTIMPL;
    }
};

std::vector<std::wstring> StringsOf(const VARIANT* value) {
    std::vector<std::wstring> out;
    BSTR* data = nullptr;
    SafeArrayAccessData(V_ARRAY(value), reinterpret_cast<void**>(&data));
    for (ULONG i = 0; i < V_ARRAY(value)->rgsabound[0].cElements; ++i) out.push_back(ToWstring(data[i]));
    SafeArrayUnaccessData(V_ARRAY(value));
    return out;
}

TEST(StringArrayVariant, HoldsCopiesInListOrderWithLowerBoundZero) {
    UniqueVariant value;
    BuildStringArrayVariant({L"a.bmp", L"", L"c.bmp"}, value.get());
    ASSERT_EQ(value.type(), VT_ARRAY | VT_BSTR);
    ASSERT_EQ(SafeArrayGetDim(V_ARRAY(value.get())), 1u);
    LONG lower = -1;
    SafeArrayGetLBound(V_ARRAY(value.get()), 1, &lower);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(StringsOf(value.get()), (std::vector<std::wstring>{L"a.bmp", L"", L"c.bmp"}));
}

TEST(StringArrayVariant, EmptyListOrMissingOutputLeaveEverythingAlone) {
    VARIANT value;
    V_VT(&value) = VT_I4;
    V_I4(&value) = 0xdeadbeef;
    BuildStringArrayVariant({}, &value);
    EXPECT_EQ(V_VT(&value), VT_I4);
    EXPECT_EQ(V_I4(&value), static_cast<LONG>(0xdeadbeef));
    BuildStringArrayVariant({L"x"}, nullptr);  // must simply not crash
}

TEST(DispatchArrayVariant, TakesOverReferencesAndPacksNullsToTheEnd) {
    ComPtr<Probe> a = Make<Probe>(), b = Make<Probe>();
    std::vector<ComPtr<IDispatch>> list{ComPtr<IDispatch>(a.get()), nullptr, ComPtr<IDispatch>(b.get())};
    EXPECT_EQ(RefCount(a.get()), 2u);

    UniqueVariant value;
    BuildDispatchArrayVariant(list, value.get());
    ASSERT_EQ(value.type(), VT_ARRAY | VT_DISPATCH);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(RefCount(a.get()), 2u) << "the array holds the list's reference, no new one";

    IDispatch** data = nullptr;
    SafeArrayAccessData(V_ARRAY(value.get()), reinterpret_cast<void**>(&data));
    ASSERT_EQ(V_ARRAY(value.get())->rgsabound[0].cElements, 3u);
    EXPECT_EQ(data[0], static_cast<IDispatch*>(a.get()));
    EXPECT_EQ(data[1], static_cast<IDispatch*>(b.get()));
    EXPECT_EQ(data[2], nullptr);
    SafeArrayUnaccessData(V_ARRAY(value.get()));

    value.reset();
    EXPECT_EQ(RefCount(a.get()), 1u);
    EXPECT_EQ(RefCount(b.get()), 1u);
}

TEST(DispatchArrayVariant, EmptyListLeavesTheVariantEmpty) {
    std::vector<ComPtr<IDispatch>> list;
    UniqueVariant value;
    BuildDispatchArrayVariant(list, value.get());
    EXPECT_EQ(value.type(), VT_EMPTY);

    ComPtr<Probe> a = Make<Probe>();
    std::vector<ComPtr<IDispatch>> kept{ComPtr<IDispatch>(a.get())};
    BuildDispatchArrayVariant(kept, nullptr);
    ASSERT_EQ(kept.size(), 1u) << "without an output the list keeps its references";
}

}  // namespace
}  // namespace vrp
