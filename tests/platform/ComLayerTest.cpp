// The COM object base, QueryInterface tables, the module lock, the class factory and the
// owning pointer/handle types.
#include "com/ClassFactory.h"
#include "com/ComObject.h"
#include "com/ComPtr.h"
#include "com/GuidText.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"
#include "com/VtableOnlyDispatch.h"

#include <gtest/gtest.h>
#include "tests/support/RefCount.h"
#include <ocidl.h>

namespace vrp {
namespace {

using test::RefCount;

// Exercises the COM support layer through a small object with two interfaces: its lifetime,
// interface lookup and hold on the module lock, then the owning pointer, handle, string and
// variant types, and last the class factory. Reference counts are read with RefCount and checked
// after each step, so a leaked or doubled reference shows where it happens. g_destroyed is shared
// by all TwoFaced objects, as the destructor adds to it, so a test that reads it must zero it
// first.
int g_destroyed = 0;

class TwoFaced final : public ComObject<TwoFaced, IPersist, IOleWindow> {
public:
    ~TwoFaced() override { ++g_destroyed; }
    STDMETHODIMP GetClassID(CLSID* id) noexcept override {
        *id = CLSID_NULL;
        return S_OK;
    }
    STDMETHODIMP GetWindow(HWND* window) noexcept override {
        *window = nullptr;
        return S_OK;
    }
    STDMETHODIMP ContextSensitiveHelp(BOOL) noexcept override { return S_OK; }
};

TEST(ComObject, IsBornWithOneReferenceAndDiesWithTheLast) {
    g_destroyed = 0;
    ComPtr<TwoFaced> object = Make<TwoFaced>();
    EXPECT_EQ(RefCount(object.get()), 1u);
    {
        // The copy takes a reference of its own and gives it back at the end of the block: 1, 2,
        // 1.
        ComPtr<TwoFaced> copy = object;
        EXPECT_EQ(RefCount(object.get()), 2u);
    }
    EXPECT_EQ(RefCount(object.get()), 1u);
    object.reset();
    EXPECT_EQ(g_destroyed, 1);
}

TEST(ComObject, AnswersFromItsTableWithOneIdentity) {
    ComPtr<TwoFaced> object = Make<TwoFaced>();
    // IUnknown is answered although the table has no entry for it. The last two are real
    // interfaces that the table does not list.
    struct Row {
        const IID* iid;
        HRESULT expected;
    } rows[] = {
        {&IID_IUnknown, S_OK},      {&IID_IPersist, S_OK},       {&IID_IOleWindow, S_OK},
        {&IID_IDispatch, E_NOINTERFACE}, {&IID_IClassFactory, E_NOINTERFACE},
    };
    for (const Row& row : rows) {
        // Starts as junk, not null, so that a failing QueryInterface that leaves it unwritten is
        // caught below.
        void* out = reinterpret_cast<void*>(0xdeadbeef);
        EXPECT_EQ(object->QueryInterface(*row.iid, &out), row.expected);
        if (SUCCEEDED(row.expected)) {
            ASSERT_NE(out, nullptr);
            // Each successful query adds a reference, which must go for the final count of 1 to
            // hold. The cast fits every row, since each COM interface begins with IUnknown's
            // methods.
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr) << "out parameter must be cleared on failure";
        }
    }
    EXPECT_EQ(object->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

    // COM's identity rule: IUnknown asked for through any interface is the same pointer, which is
    // how clients tell whether two pointers mean one object. The pointers in between are
    // temporaries that release at the end of each statement.
    ComPtr<IUnknown> via_persist = object.try_query<IPersist>().try_query<IUnknown>();
    ComPtr<IUnknown> via_window = object.try_query<IOleWindow>().try_query<IUnknown>();
    EXPECT_EQ(via_persist.get(), via_window.get());
    via_persist.reset();
    via_window.reset();
    EXPECT_EQ(RefCount(object.get()), 1u);
}

}  // namespace
}  // namespace vrp

MIDL_INTERFACE("6A1F7C52-3E0B-4C39-9E55-0D9A2B7F1C01") IFirstDual : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE First() = 0;
};
MIDL_INTERFACE("6A1F7C52-3E0B-4C39-9E55-0D9A2B7F1C02") ISecondDual : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE Second() = 0;
};
MIDL_INTERFACE("6A1F7C52-3E0B-4C39-9E55-0D9A2B7F1C03") IExtendedDual : public IFirstDual {
    virtual HRESULT STDMETHODCALLTYPE Extended() = 0;
};
__CRT_UUID_DECL(IFirstDual, 0x6a1f7c52, 0x3e0b, 0x4c39, 0x9e, 0x55, 0x0d, 0x9a, 0x2b, 0x7f, 0x1c, 0x01)
__CRT_UUID_DECL(ISecondDual, 0x6a1f7c52, 0x3e0b, 0x4c39, 0x9e, 0x55, 0x0d, 0x9a, 0x2b, 0x7f, 0x1c, 0x02)
__CRT_UUID_DECL(IExtendedDual, 0x6a1f7c52, 0x3e0b, 0x4c39, 0x9e, 0x55, 0x0d, 0x9a, 0x2b, 0x7f, 0x1c, 0x03)

namespace vrp {
template <>
struct ExtendedInterfaces<IExtendedDual> {
    using type = InterfaceList<IFirstDual>;
};

namespace {

// A plain interface first, then two duals behind an implementing base, then one that extends
// another.
class ManyFaced final : public ComObject<ManyFaced, IPersist, VtableOnlyDispatch<ISecondDual>,
                                         VtableOnlyDispatch<IExtendedDual>> {
public:
    STDMETHODIMP GetClassID(CLSID* id) noexcept override {
        *id = CLSID_NULL;
        return S_OK;
    }
    STDMETHODIMP First() noexcept override { return S_OK; }
    STDMETHODIMP Second() noexcept override { return S_OK; }
    STDMETHODIMP Extended() noexcept override { return S_OK; }
};

TEST(ComObject, TheTableFollowsTheBaseListWithIDispatchThroughTheFirstDual) {
    ComPtr<ManyFaced> object = Make<ManyFaced>();
    ManyFaced* self = object.get();
    const struct {
        const IID* iid;
        void* expected;
    } rows[] = {
        {&IID_IUnknown, static_cast<IUnknown*>(static_cast<IPersist*>(self))},
        {&IID_IPersist, static_cast<IPersist*>(self)},
        {&IID_IDispatch, static_cast<IDispatch*>(static_cast<ISecondDual*>(self))},
        {&__uuidof(ISecondDual), static_cast<ISecondDual*>(self)},
        {&__uuidof(IExtendedDual), static_cast<IExtendedDual*>(self)},
        {&__uuidof(IFirstDual), static_cast<IFirstDual*>(static_cast<IExtendedDual*>(self))},
        {&IID_IOleWindow, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(GuidText(*row.iid)));
        void* out = nullptr;
        EXPECT_EQ(object->QueryInterface(*row.iid, &out), row.expected ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(out, row.expected);
        if (out) static_cast<IUnknown*>(out)->Release();
    }
    EXPECT_EQ(RefCount(self), 1u);
}

TEST(ComObject, LiveObjectsHoldTheModuleLock) {
    // Compared with a reading taken here, not with 0, so locks held elsewhere do not matter.
    const long before = ModuleLock::Count();
    {
        ComPtr<TwoFaced> object = Make<TwoFaced>();
        EXPECT_EQ(ModuleLock::Count(), before + 1);
    }
    EXPECT_EQ(ModuleLock::Count(), before);
}

TEST(ComPtr, VerbsKeepTheCountExact) {
    ComPtr<TwoFaced> object = Make<TwoFaced>();
    // Holds no reference: object keeps the target alive throughout and is the 1 in every count
    // below.
    IPersist* raw = object.get();

    ComPtr<IPersist> shared(raw);  // borrows: adds one
    EXPECT_EQ(RefCount(raw), 2u);

    // Makes the reference that attach takes over, giving 3: object, shared and adopted. Without
    // it, one reference would be released twice.
    raw->AddRef();
    ComPtr<IPersist> adopted;
    adopted.attach(raw);  // adopts: adds nothing
    EXPECT_EQ(RefCount(raw), 3u);

    IPersist* given = adopted.detach();  // hands back without release
    EXPECT_FALSE(adopted);
    EXPECT_EQ(RefCount(raw), 3u);
    given->Release();

    ComPtr<IPersist> moved = std::move(shared);  // moves: no change
    EXPECT_FALSE(shared);
    EXPECT_EQ(RefCount(raw), 2u);

    moved = moved;  // self-assignment keeps the reference
    EXPECT_EQ(RefCount(raw), 2u);

    // The junk value shows that copy_to writes the slot. The slot gets its own reference, hence
    // the Release below.
    IPersist* slot = reinterpret_cast<IPersist*>(0xdeadbeef);
    EXPECT_EQ(moved.copy_to(&slot), S_OK);
    EXPECT_EQ(slot, raw);
    EXPECT_EQ(RefCount(raw), 3u);
    slot->Release();

    (void)moved.put();  // releases what it held
    EXPECT_EQ(RefCount(raw), 1u);

    // query gives the caller the HRESULT, while try_query reports failure only as an empty
    // pointer.
    ComPtr<IOleWindow> window;
    EXPECT_EQ(object.query(window), S_OK);
    ComPtr<IClassFactory> missing;
    EXPECT_EQ(object.query(missing), E_NOINTERFACE);
    EXPECT_FALSE(object.try_query<IClassFactory>());
}

TEST(UniqueAny, ClosesOnceAndKeepsTheTwoInvalidHandlesApart) {
    UniqueFileHandle file;  // INVALID_HANDLE_VALUE is "none" for file handles
    EXPECT_FALSE(file);
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(event);
    HANDLE raw = event.get();
    UniqueHandle moved = std::move(event);
    EXPECT_FALSE(event);
    EXPECT_EQ(moved.get(), raw);
    // Nothing that opens a handle may come between this and SetEvent: Windows can reuse the value,
    // and the call could then succeed on another object.
    moved.reset();
    EXPECT_FALSE(::SetEvent(raw)) << "handle must be closed by reset";

    // The NUL device is there on every Windows system, so no file has to be made or removed.
    UniqueFileHandle created(::CreateFileW(L"NUL", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(created);

    // Each alias takes the failure value of the calls that fill it for "none", and only that.
    UniqueFileHandle missing_file(::CreateFileW(L"C:\\no such folder\\file", GENERIC_READ, 0, nullptr,
                                                OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(missing_file.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(missing_file) << "INVALID_HANDLE_VALUE is no file";
    UniqueFileHandle null_file(nullptr);
    EXPECT_TRUE(null_file) << "for file handles only INVALID_HANDLE_VALUE means none";
    (void)null_file.release();  // nothing to close
    EXPECT_EQ(UniqueFileHandle().get(), INVALID_HANDLE_VALUE);
    WIN32_FIND_DATAW found;
    UniqueFindHandle missing_find(::FindFirstFileW(L"C:\\no such folder\\*", &found));
    EXPECT_EQ(missing_find.get(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(missing_find);

    // OpenEventW reports failure with null, unlike the two calls above.
    UniqueHandle missing_event(::OpenEventW(SYNCHRONIZE, FALSE, L"vrp no such event"));
    EXPECT_EQ(missing_event.get(), nullptr);
    EXPECT_FALSE(missing_event);
    EXPECT_EQ(UniqueHandle().get(), nullptr);
    // GetCurrentProcess() is (HANDLE)-1: a real handle where null means none.
    UniqueHandle process;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), process.put(),
                                  0, FALSE, DUPLICATE_SAME_ACCESS));
    EXPECT_TRUE(process);
    UniqueHandle pseudo(::GetCurrentProcess());
    EXPECT_TRUE(pseudo) << "for null-invalid handles -1 is a handle";
    (void)pseudo.release();  // a pseudo handle is not closed
}

TEST(Strings, BstrRoundTripsEmbeddedAndEmptyTexts) {
    // The explicit length keeps the embedded null; from the literal alone the text would end after
    // the a.
    const std::wstring text(L"a\0b", 3);
    UniqueBstr bstr = MakeBstr(text);
    ASSERT_TRUE(bstr);
    EXPECT_EQ(::SysStringLen(bstr.get()), 3u);
    EXPECT_EQ(ToWstring(bstr.get()), text);
    // A null BSTR conventionally means an empty text, so reading accepts it although MakeBstr
    // makes a non-null one.
    EXPECT_EQ(ToWstring(nullptr), L"");
    UniqueBstr empty = MakeBstr(L"");
    EXPECT_TRUE(empty) << "an empty text is an empty BSTR, not null";
}

TEST(UniqueVariant, ClearsWhatItHolds) {
    ComPtr<TwoFaced> object = Make<TwoFaced>();
    {
        UniqueVariant value;
        V_VT(value.get()) = VT_UNKNOWN;
        // The cast picks one of the two IUnknown bases. Storing the pointer by hand adds no
        // reference, so the AddRef below supplies the one that the variant releases when cleared.
        V_UNKNOWN(value.get()) = static_cast<IPersist*>(object.get());
        object->AddRef();
        EXPECT_EQ(RefCount(object.get()), 2u);
    }
    EXPECT_EQ(RefCount(object.get()), 1u);
}

class Factory : public ::testing::Test {};

TEST_F(Factory, CreatesRefusesAggregationAndCountsLocks) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(GetFactory<TwoFaced>(IID_IClassFactory, factory.put_void()), S_OK);

    ComPtr<IPersist> object;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPersist, object.put_void()), S_OK);
    // Only the caller's reference is left; whatever the factory held while creating is gone.
    EXPECT_EQ(RefCount(object.get()), 1u);

    void* out = reinterpret_cast<void*>(0xdeadbeef);
    EXPECT_EQ(factory->CreateInstance(object.get(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // object is still alive and holds the module lock too, so only the difference counts.
    const long before = ModuleLock::Count();
    factory->LockServer(TRUE);
    EXPECT_EQ(ModuleLock::Count(), before + 1);
    factory->LockServer(FALSE);
    EXPECT_EQ(ModuleLock::Count(), before);
}

TEST_F(Factory, TableAnswersClassNotAvailableForUnknownClasses) {
    static const CLSID known = {0x1d7f4c5e, 0x2f4a, 0x4c1b, {0x9d, 0x61, 0x0a, 0x6e, 0x43, 0x11, 0x52, 0x7b}};
    const ClassEntry classes[] = {{&known, GetFactory<TwoFaced>}};
    void* out = reinterpret_cast<void*>(0xdeadbeef);
    // IID_IPersist serves as a GUID that is not in the table; CLSID and IID are the same type.
    EXPECT_EQ(GetClassObjectFromTable(classes, IID_IPersist, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(GetClassObjectFromTable(classes, known, IID_IClassFactory, &out), S_OK);
    static_cast<IUnknown*>(out)->Release();
}

}  // namespace
}  // namespace vrp
