// The host type library as event sinks find it: registered under the host's major version, also
// while a test's registry sandbox redirects HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE.
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostTypeLibrary.h"
#include "tests/host/TestObjects.h"
#include "tests/support/RegistrySandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vrp::test {
namespace {

std::wstring LibraryKey() {
    wchar_t guid[40] = {};
    ::StringFromGUID2(LIBID_VerranoHostApi, guid, 40);
    return std::wstring(L"TypeLib\\") + guid;
}

bool ClassesKeyExists(const std::wstring& subkey) {
    UniqueHkey key;
    return ::RegOpenKeyExW(HKEY_CLASSES_ROOT, subkey.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

// The version LoadRegTypeLib finds for a major version, or the failure.
HRESULT LoadRegistered(WORD major, WORD* found_major) {
    ComPtr<ITypeLib> library;
    const HRESULT hr = ::LoadRegTypeLib(LIBID_VerranoHostApi, major, 0, LOCALE_NEUTRAL, library.put());
    if (FAILED(hr)) return hr;
    TLIBATTR* attr = nullptr;
    if (SUCCEEDED(library->GetLibAttr(&attr))) {
        *found_major = attr->wMajorVerNum;
        library->ReleaseTLibAttr(attr);
    }
    return hr;
}

TEST(HostTypeLibrary, MajorVersionIsTheLeadingNumberOfTheRevision) {
    const struct {
        const wchar_t* revision;
        long major;
    } cases[] = {{L"30.1.0", 30}, {L"29.5.0", 29}, {L"13.0", 13}, {L" 31", 31}, {L"beta", 0}, {L"", 0}};
    for (const auto& c : cases) EXPECT_EQ(c.major, sim::LeadingNumber(c.revision)) << c.revision;
}

TEST(HostTypeLibrary, EachRevisionRegistersTheLibraryUnderItsMajorVersion) {
    // Registry keys carry the version in hex: 30.0 is "1e.0".
    const struct {
        const wchar_t* revision;
        WORD major;
        const wchar_t* key;
    } cases[] = {{L"30.1.0", 30, L"1e.0"}, {L"29.5.0", 29, L"1d.0"}, {L"13.0", 13, L"d.0"}};
    sim::HostModel model;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.revision);
        model.SetRevision(c.revision);
        EXPECT_EQ(S_OK, model.TypeLibraryRegistration());
        EXPECT_TRUE(ClassesKeyExists(LibraryKey() + L"\\" + c.key + L"\\0\\win64"));
        WORD found = 0;
        EXPECT_EQ(S_OK, LoadRegistered(c.major, &found));
        EXPECT_EQ(c.major, found);
    }
}

TEST(HostTypeLibrary, ARevisionWithoutANumberRegistersNothing) {
    sim::HostModel model;
    model.SetRevision(L"beta");
    EXPECT_EQ(0, model.MajorVersion());
    EXPECT_EQ(S_FALSE, model.TypeLibraryRegistration());
}

TEST(HostTypeLibrary, SinksOfAnotherMajorVersionReadTheCopiedLibrary) {
    sim::HostModel model;
    model.SetRevision(L"29.5.0");
    ComPtr<TypedSink> sink = Make<TypedSink>(DIID_DHostAppEvents, 29);
    ComPtr<IHostEventSource> source;
    ASSERT_EQ(S_OK, model.Application()->QueryInterface(IID_IHostEventSource, source.put_void()));
    wchar_t iid[40] = {};
    ::StringFromGUID2(DIID_DHostAppEvents, iid, 40);
    long cookie = 0;
    ASSERT_EQ(S_OK, source->HostAdviseEvents(MakeBstr(iid).get(), sink.get(), &cookie));

    model.FireApplicationEvent(12, {L"Bracket.SLDPRT", L"C:\\Jobs\\Bracket.SLDPRT", 1});
    ASSERT_EQ(1u, sink->events.size());
    EXPECT_EQ(S_OK, sink->events[0].resolved);
    EXPECT_EQ(L"AppDocumentLoadNotify", sink->events[0].name);
    EXPECT_EQ(S_OK, source->HostUnadviseEvents(MakeBstr(iid).get(), cookie));
}

TEST(HostTypeLibrary, RegistrationReachesTheRealClassesRootInsideARegistrySandbox) {
    RegistrySandbox sandbox;
    sim::HostModel model;
    model.SetRevision(L"28.0");
    EXPECT_EQ(S_OK, model.TypeLibraryRegistration());
    WORD found = 0;
    EXPECT_EQ(S_OK, LoadRegistered(28, &found));
    EXPECT_EQ(28, found);
    // Nothing went to the sandbox's machine root: HKEY_CLASSES_ROOT is not reached through it.
    EXPECT_FALSE(sandbox.KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\" + LibraryKey()));
}

// The versions below are used by no other test, so no process running in parallel holds them.
std::wstring VersionKey(const wchar_t* hex) { return LibraryKey() + L"\\" + hex; }

TEST(HostTypeLibrary, TheLastModelOfAVersionTakesItsRegistrationBack) {
    auto first = std::make_unique<sim::HostModel>();
    auto second = std::make_unique<sim::HostModel>();
    first->SetRevision(L"71.0");
    second->SetRevision(L"71.2");
    ASSERT_TRUE(ClassesKeyExists(VersionKey(L"47.0")));

    first.reset();
    WORD found = 0;
    EXPECT_EQ(S_OK, LoadRegistered(71, &found)) << "a model still holds 71.0";
    EXPECT_EQ(71, found);

    second.reset();
    EXPECT_FALSE(ClassesKeyExists(VersionKey(L"47.0")));
    EXPECT_EQ(TYPE_E_LIBNOTREGISTERED, LoadRegistered(71, &found));
}

TEST(HostTypeLibrary, ANewRevisionTakesTheOldVersionBackAndKeepsTheNew) {
    {
        sim::HostModel model;
        model.SetRevision(L"72.0");
        model.SetRevision(L"73.0");
        EXPECT_FALSE(ClassesKeyExists(VersionKey(L"48.0")));
        EXPECT_TRUE(ClassesKeyExists(VersionKey(L"49.0\\0\\win64")));
        // The same major again keeps the registration as it is.
        model.SetRevision(L"73.1");
        EXPECT_EQ(S_OK, model.TypeLibraryRegistration());
        EXPECT_TRUE(ClassesKeyExists(VersionKey(L"49.0\\0\\win64")));
    }
    EXPECT_FALSE(ClassesKeyExists(VersionKey(L"49.0")));
}

TEST(HostTypeLibrary, ARegistrationLeftByAProcessThatDiedIsTakenBackByTheNextRun) {
    // What a host that crashed midway leaves: the keys, and no holder.
    ASSERT_EQ(S_OK, sim::RegisterHostTypeLibrary(74));
    {
        sim::HostModel model;
        model.SetRevision(L"74.0");
        EXPECT_EQ(S_OK, model.TypeLibraryRegistration());
    }
    EXPECT_FALSE(ClassesKeyExists(VersionKey(L"4a.0")));
    // Taking back what is not there is no failure.
    EXPECT_EQ(S_OK, sim::UnregisterHostTypeLibrary(74));
}

}  // namespace
}  // namespace vrp::test
