// The add-in DLL as an in-process server: which classes it hands out factories for, and when it
// may be unloaded.
#include "com/ComPtr.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "tests/registration/AddinDll.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/TestEnvironment.h"

#include "HostApi.h"
#include "VerranoPublisher.h"

#include <gtest/gtest.h>
#include <oleauto.h>

namespace vrp::test {
namespace {

// Every registered class must be creatable through COM, late-bound clients included; a class id
// that is not ours answers CLASS_E_CLASSNOTAVAILABLE.
TEST(AddinServer, HandsOutAStandardFactoryForEveryClassItImplements) {
    const struct {
        const char* label;
        const CLSID& clsid;
        HRESULT expected;
    } cases[] = {
        {"add-in", CLSID_VerranoPublisherAddin, S_OK},
        {"bitmap handler", CLSID_BitmapHandler, S_OK},
        {"document", CLSID_SwDocument, S_OK},
        {"view", CLSID_DocView, S_OK},
        {"page handler", CLSID_PMPageHandler, S_OK},
        {"property page", CLSID_UserPropertyManagerPage, S_OK},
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

// The references on the library besides the caller's own one.
ULONG OtherReferences(ITypeLib* library) {
    library->AddRef();
    return library->Release() - 1;
}

// The event sinks' type information is the host type library's, kept by the module for every
// later sink. Nothing of the add-in may hold that library once the module says it may go: COM
// frees the DLL then, and a reference it still held would never be released.
TEST(AddinServer, LetsGoOfTheHostTypeLibraryWhenItMayUnload) {
    TestEnvironment environment;
    RegistrySandbox registry;
    sim::HostModel host;
    host.SetRevision(L"96.0");  // a version of this test's own
    ASSERT_EQ(host.TypeLibraryRegistration(), S_OK);
    ComPtr<ITypeLib> library;
    ASSERT_EQ(::LoadRegTypeLib(LIBID_VerranoHostApi, 96, 0, LOCALE_NEUTRAL, library.put()), S_OK);
    const ULONG before = OtherReferences(library.get());

    AddinDll dll;
    {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(S_OK, dll.GetClassObject(CLSID_VerranoPublisherAddin, IID_IClassFactory, factory.put_void()));
        ComPtr<ISwAddin> addin;
        ASSERT_EQ(S_OK, factory->CreateInstance(nullptr, IID_ISwAddin, addin.put_void()));
        VARIANT_BOOL connected = VARIANT_FALSE;
        ASSERT_EQ(S_OK, addin->ConnectToHost(host.ConnectionDispatch(), 7, &connected));
        sim::HostDocument* part = host.AddDocument(sim::DocumentSetup::Saved(1, L"C:\\Jobs\\Bracket.SLDPRT", 1));
        host.SetActiveDocument(part);
        // The application's sink reads its first event through the type information.
        EXPECT_EQ(host.FireApplicationEvent(22, {part->AsDispatch()}), std::vector<HRESULT>{S_OK});
        VARIANT_BOOL disconnected = VARIANT_FALSE;
        EXPECT_EQ(S_OK, addin->DisconnectFromHost(&disconnected));
        host.ReleaseAddinCallbacks();
    }
    EXPECT_GT(OtherReferences(library.get()), before) << "kept for the next sink while the module may be used";
    ASSERT_EQ(S_OK, dll.CanUnloadNow());
    EXPECT_EQ(OtherReferences(library.get()), before);
}

}  // namespace
}  // namespace vrp::test
