// The array builders: one dimension from 0, element order, and who owns the references.
#include "com/VariantArrays.h"
#include "com/ComObject.h"
#include "com/Strings.h"
#include "com/Variant.h"

#include <gtest/gtest.h>
#include "tests/support/RefCount.h"

namespace vrp {
namespace {

using test::RefCount;

// Builds VARIANT arrays of strings, longs and dispatch pointers and reads them back with the
// SAFEARRAY functions. One helper checks the shape that the builders share, another copies the
// strings out for comparison. The probe object has no working methods, as only its reference count
// matters: it shows whether a reference was moved, added or dropped. Tests read the count before
// and after a variant is filled, replaced or reset.
class Probe final : public ComObject<Probe, IDispatch> {
public:
    STDMETHODIMP GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        return E_NOTIMPL;
    }
};

// Expects a variant that really holds a string array, because neither the type nor the array
// pointer is checked here.
std::vector<std::wstring> StringsOf(const VARIANT* value) {
    std::vector<std::wstring> out;
    BSTR* data = nullptr;
    SafeArrayAccessData(V_ARRAY(value), reinterpret_cast<void**>(&data));
    for (ULONG i = 0; i < V_ARRAY(value)->rgsabound[0].cElements; ++i) out.push_back(ToWstring(data[i]));
    // Accessing the data locks the array, and a locked array can't be destroyed, so each access
    // needs this counterpart before the owning variant goes away.
    SafeArrayUnaccessData(V_ARRAY(value));
    return out;
}

// Every builder's result, whatever it holds: an array of one dimension from 0 with the type
// set only together with the array, or nothing at all.
void ExpectOneDimensionFromZero(const UniqueVariant& value, VARTYPE element_type, ULONG count) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(value.type(), VT_ARRAY | element_type);
    ASSERT_NE(V_ARRAY(value.get()), nullptr) << "a type without an array behind it";
    EXPECT_EQ(SafeArrayGetDim(V_ARRAY(value.get())), 1u);
    // Starting values that match no expected bound, not even the upper bound of -1 for a count of
    // 0, so a failed query shows up.
    LONG lower = -1, upper = -2;
    SafeArrayGetLBound(V_ARRAY(value.get()), 1, &lower);
    SafeArrayGetUBound(V_ARRAY(value.get()), 1, &upper);
    EXPECT_EQ(lower, 0);
    // Bounds are inclusive: 3 elements give an upper bound of 2. The cast comes before the
    // subtraction to keep the arithmetic signed.
    EXPECT_EQ(upper, static_cast<LONG>(count) - 1);
}

TEST(ArrayVariants, EachBuilderGivesAnOwnedOneDimensionalArrayOrNothing) {
    ExpectOneDimensionFromZero(BuildStringArrayVariant({L"a.bmp", L"", L"c.bmp"}), VT_BSTR, 3);
    EXPECT_EQ(StringsOf(BuildStringArrayVariant({L"a.bmp", L"", L"c.bmp"}).get()),
              (std::vector<std::wstring>{L"a.bmp", L"", L"c.bmp"}));
    // An empty list gives an empty variant, not an array of length zero.
    EXPECT_EQ(BuildStringArrayVariant({}).type(), VT_EMPTY);

    const UniqueVariant ids = BuildLongArrayVariant(33001);
    ExpectOneDimensionFromZero(ids, VT_I4, 1);
    LONG index = 0, element = 0;
    SafeArrayGetElement(V_ARRAY(ids.get()), &index, &element);
    EXPECT_EQ(element, 33001);

    ComPtr<Probe> a = Make<Probe>();
    // Constructing from the raw pointer adds a reference, so the list owns one apart from the
    // local pointer's.
    std::vector<ComPtr<IDispatch>> one{ComPtr<IDispatch>(a.get())};
    ExpectOneDimensionFromZero(BuildDispatchArrayVariant(one), VT_DISPATCH, 1);
    std::vector<ComPtr<IDispatch>> none;
    EXPECT_EQ(BuildDispatchArrayVariant(none).type(), VT_EMPTY);
}

// The builders used to VariantInit the caller's VARIANT: whatever it held before leaked. A
// result now replaces an owned value, which is cleared.
TEST(ArrayVariants, AReplacedValueIsReleased) {
    ComPtr<Probe> held = Make<Probe>();
    UniqueVariant value;
    V_VT(value.get()) = VT_DISPATCH;
    // A VARIANT field counts nothing by itself. Detaching passes the new reference to the variant,
    // which makes 2 with the local pointer's.
    V_DISPATCH(value.get()) = ComPtr<IDispatch>(held.get()).detach();
    EXPECT_EQ(RefCount(held.get()), 2u);
    value = BuildStringArrayVariant({L"x"});
    EXPECT_EQ(RefCount(held.get()), 1u) << "the value held before must be released, not forgotten";
    EXPECT_EQ(value.type(), VT_ARRAY | VT_BSTR);
}

TEST(DispatchArrayVariant, TakesOverReferencesAndPacksNullsToTheEnd) {
    ComPtr<Probe> a = Make<Probe>(), b = Make<Probe>();
    // The null in the middle tests the packing: a, null, b becomes a, b, null. The length stays 3
    // and the objects keep their order.
    std::vector<ComPtr<IDispatch>> list{ComPtr<IDispatch>(a.get()), nullptr, ComPtr<IDispatch>(b.get())};
    EXPECT_EQ(RefCount(a.get()), 2u);

    UniqueVariant value = BuildDispatchArrayVariant(list);
    ExpectOneDimensionFromZero(value, VT_DISPATCH, 3);
    // The references have moved into the array, so the caller's list must not keep entries that
    // would release them a second time.
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(RefCount(a.get()), 2u) << "the array holds the list's reference, no new one";

    IDispatch** data = nullptr;
    SafeArrayAccessData(V_ARRAY(value.get()), reinterpret_cast<void**>(&data));
    EXPECT_EQ(data[0], static_cast<IDispatch*>(a.get()));
    EXPECT_EQ(data[1], static_cast<IDispatch*>(b.get()));
    EXPECT_EQ(data[2], nullptr);
    SafeArrayUnaccessData(V_ARRAY(value.get()));

    // Destroying the array releases its elements, which leaves each probe with just its local
    // pointer's reference.
    value.reset();
    EXPECT_EQ(RefCount(a.get()), 1u);
    EXPECT_EQ(RefCount(b.get()), 1u);
}

}  // namespace
}  // namespace vrp
