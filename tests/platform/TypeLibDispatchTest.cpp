// IDispatch driven by the module's embedded type library: names resolve to the library's
// dispatch ids and Invoke reaches the vtable method with converted arguments.
#include "com/ComObject.h"
#include "com/Strings.h"
#include "com/TypeLibDispatch.h"
#include "com/Variant.h"
#include "VerranoPublisher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

namespace vrp {
namespace {

// Calls two small COM objects only through IDispatch, the way a script would: a name is turned
// into a dispatch id, and Invoke with that id must reach the C++ method. The first object echoes
// its argument and counts its calls, so a test can tell that the method really ran and what it
// received. The second has a filter as an extra template argument, which hides one member and lets
// exceptions through. Both share the same interface and type library, so the differences in the
// results come from the filter and the method bodies.
class EchoBitmapHandler final : public ComObject<EchoBitmapHandler, TypeLibDispatch<IBitmapHandler>> {
public:
    STDMETHODIMP CreateBitmapFileFromResource(ULONG id, BSTR* path) noexcept override {
        *path = MakeBstr(L"bitmap " + std::to_wstring(id)).release();
        return S_OK;
    }
    STDMETHODIMP Dispose() noexcept override {
        ++disposed;
        return S_OK;
    }
    int disposed = 0;
};

TEST(TypeLibDispatch, ResolvesNamesAndInvokesByDispatchId) {
    ComPtr<EchoBitmapHandler> object = Make<EchoBitmapHandler>();
    // The query gives a second reference to the same object; the typed pointer is kept to read the
    // counter afterwards.
    ComPtr<IDispatch> dispatch = object.try_query<IDispatch>();
    ASSERT_TRUE(dispatch);

    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);

    struct Row {
        const wchar_t* name;
        DISPID id;
    } rows[] = {{L"CreateBitmapFileFromResource", 1}, {L"Dispose", 2}, {L"dispose", 2}};
    for (const Row& row : rows) {
        LPOLESTR name = const_cast<LPOLESTR>(row.name);
        // Starts at a value that no row expects, so an id left unwritten fails the comparison.
        DISPID id = -1;
        EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK) << row.name;
        EXPECT_EQ(id, row.id) << row.name;
    }
    LPOLESTR unknown = const_cast<LPOLESTR>(L"NoSuchMethod");
    DISPID id = 0;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, &unknown, 1, LOCALE_SYSTEM_DEFAULT, &id), DISP_E_UNKNOWNNAME);

    UniqueVariant argument;
    V_VT(argument.get()) = VT_I4;
    V_I4(argument.get()) = 113;  // coerced to the unsigned parameter by the type info
    // One positional argument and no named ones. The structure only points at the variant, which
    // keeps ownership.
    DISPPARAMS params{argument.get(), nullptr, 1, 0};
    UniqueVariant result;
    ASSERT_EQ(dispatch->Invoke(1, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result.put(), nullptr,
                               nullptr),
              S_OK);
    // The method's out parameter comes back as the call's result, and the variant now owns the
    // string. The number 113 went in and "bitmap 113" came out, so the argument survived the
    // conversion.
    ASSERT_EQ(result.type(), VT_BSTR);
    EXPECT_EQ(ToWstring(V_BSTR(result.get())), L"bitmap 113");

    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(2, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(object->disposed, 1);
    // The interface id parameter is reserved and must be IID_NULL; another value is refused even
    // though the member id is valid.
    EXPECT_EQ(dispatch->Invoke(2, IID_IUnknown, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr,
                               nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// A filter in the manner of an older server: Dispose (id 2) is not there, and what a member throws
// goes on to the caller.
struct WithoutDispose {
    static constexpr bool kExceptionsPass = true;
    template <class Self>
    static bool Hides(const Self*, DISPID id) noexcept {
        // Decides by id alone, so the answer is the same for each object and does not depend on
        // its state.
        return id == 2;
    }
};

class OlderBitmapHandler final
    : public ComObject<OlderBitmapHandler, TypeLibDispatch<IBitmapHandler, LoadModuleTypeLib, WithoutDispose>> {
public:
    // Not noexcept, unlike the echoing handler's version: a throw out of a noexcept method would
    // end the process before the test could see it.
    STDMETHODIMP CreateBitmapFileFromResource(ULONG, BSTR*) override { throw std::runtime_error("from the member"); }
    STDMETHODIMP Dispose() noexcept override { return S_OK; }
};

// The module's own objects never let an exception out of Invoke.
static_assert(noexcept(std::declval<EchoBitmapHandler&>().Invoke(0, IID_NULL, 0, 0, nullptr, nullptr, nullptr, nullptr)));

TEST(TypeLibDispatch, AFilteredMemberIsUnknownByNameAndByIdAndExceptionsMayPass) {
    // The temporary pointer dies at the end of this statement; the queried reference keeps the
    // object alive.
    ComPtr<IDispatch> dispatch = Make<OlderBitmapHandler>().try_query<IDispatch>();
    ASSERT_TRUE(dispatch);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"Dispose")};
    // Deliberately not DISPID_UNKNOWN, so the check below proves that the failed lookup wrote the
    // id.
    DISPID id = 0x5a5a;
    EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    // A caller that already knows the id skips the name lookup, so hiding must work here too. The
    // method itself would return S_OK, so the error shows it was not reached.
    EXPECT_EQ(dispatch->Invoke(2, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);

    names[0] = const_cast<LPOLESTR>(L"CreateBitmapFileFromResource");
    ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, 1);
    UniqueVariant argument;
    V_VT(argument.get()) = VT_I4;
    V_I4(argument.get()) = 1;
    DISPPARAMS params{argument.get(), nullptr, 1, 0};
    UniqueVariant result;
    EXPECT_THROW(dispatch->Invoke(1, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result.put(), nullptr,
                                  nullptr),
                 std::runtime_error);
}

}  // namespace
}  // namespace vrp
