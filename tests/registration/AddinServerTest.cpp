// The add-in DLL as an in-process server: which classes it hands out factories for, and when it
// may be unloaded.
#include "com/ComPtr.h"
#include "tests/registration/AddinDll.h"

#include "VerranoPublisher.h"

#include <gtest/gtest.h>

namespace vrp::test {
namespace {

// Every registered class must be creatable through COM, late-bound clients included. The rows
// that answer CLASS_E_CLASSNOTAVAILABLE are the classes whose implementation is not in the DLL
// yet; each turns to S_OK with its row of the server's class table.
TEST(AddinServer, HandsOutAStandardFactoryForEveryClassItImplements) {
    const struct {
        const char* label;
        const CLSID& clsid;
        HRESULT expected;
    } cases[] = {
        {"add-in", CLSID_VerranoPublisherAddin, S_OK},
        {"bitmap handler", CLSID_BitmapHandler, S_OK},
        {"document", CLSID_SwDocument, CLASS_E_CLASSNOTAVAILABLE},
        {"view", CLSID_DocView, CLASS_E_CLASSNOTAVAILABLE},
        {"page handler", CLSID_PMPageHandler, CLASS_E_CLASSNOTAVAILABLE},
        {"property page", CLSID_UserPropertyManagerPage, CLASS_E_CLASSNOTAVAILABLE},
        {"unknown", IID_IDispatch, CLASS_E_CLASSNOTAVAILABLE},
    };
    AddinDll dll;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ComPtr<IClassFactory> factory;
        void* out = reinterpret_cast<void*>(0xdeadbeef);
        EXPECT_EQ(c.expected, dll.GetClassObject(c.clsid, IID_IClassFactory, &out));
        factory.attach(static_cast<IClassFactory*>(out));
        if (c.expected != S_OK) {
            EXPECT_EQ(nullptr, out);
            continue;
        }
        ASSERT_TRUE(factory);
        ComPtr<IDispatch> object;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IDispatch, object.put_void()));
        UINT count = 0;
        EXPECT_EQ(S_OK, object->GetTypeInfoCount(&count));
        EXPECT_EQ(1u, count) << "late binding goes through the type library";
        ComPtr<IUnknown> outer;
        ASSERT_EQ(S_OK, object.query(outer));
        EXPECT_EQ(CLASS_E_NOAGGREGATION, factory->CreateInstance(outer.get(), IID_IUnknown, &out));
    }
    EXPECT_EQ(S_OK, dll.CanUnloadNow());
}

TEST(AddinServer, StaysLoadedWhileAnObjectAFactoryOrALockLives) {
    AddinDll dll;
    ASSERT_EQ(S_OK, dll.CanUnloadNow());

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, dll.GetClassObject(CLSID_VerranoPublisherAddin, IID_IClassFactory, factory.put_void()));
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow()) << "a factory";
    ComPtr<IUnknown> addin;
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, addin.put_void()));
    ASSERT_EQ(S_OK, factory->LockServer(TRUE));
    factory = nullptr;
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow()) << "the add-in object and a lock";
    addin = nullptr;
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow()) << "a lock";

    ASSERT_EQ(S_OK, dll.GetClassObject(CLSID_BitmapHandler, IID_IClassFactory, factory.put_void()));
    ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_IUnknown, addin.put_void()));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE));
    EXPECT_EQ(S_OK, factory->LockServer(FALSE)) << "one unlock too many";
    factory = nullptr;
    EXPECT_EQ(S_FALSE, dll.CanUnloadNow()) << "the extra unlock must not hide the live object";
    addin = nullptr;
    EXPECT_EQ(S_OK, dll.CanUnloadNow());
}

}  // namespace
}  // namespace vrp::test
