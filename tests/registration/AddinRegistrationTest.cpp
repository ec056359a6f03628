// The add-in DLL's registration as regsvr32 runs it, inside a registry sandbox that also
// redirects the classes root: every key and value written, compared with the whole expected set.
#include "com/ComPtr.h"
#include "com/GuidText.h"
#include "tests/registration/AddinDll.h"
#include "tests/registration/ExpectedRegistration.h"
#include "tests/registration/ReadOnlyKey.h"
#include "tests/registration/RegistrySnapshot.h"
#include "tests/support/RegistrySandbox.h"

#include "VerranoPublisher.h"

#include <gtest/gtest.h>

namespace vrp::test {
namespace {

class AddinRegistration : public ::testing::Test {
protected:
    // The add-in's entries, and the type library's (oleaut32 writes those) apart.
    struct Written {
        RegistrySnapshot entries;
        RegistrySnapshot type_library;
    };
    Written Read() const {
        Written written;
        written.entries = TakeSnapshot(HKEY_CLASSES_ROOT, L"HKCR");
        AddToSnapshot(written.entries, HKEY_LOCAL_MACHINE, L"HKLM");
        written.type_library = Extract(written.entries, L"HKCR\\TypeLib");
        written.type_library.merge(Extract(written.entries, L"HKCR\\Interface"));
        return written;
    }
    // The type library's keys that lead to our library and its interfaces.
    static RegistrySnapshot OursOnly(const RegistrySnapshot& type_library) {
        RegistrySnapshot ours;
        for (const std::wstring& key : TypeLibraryKeys()) {
            RegistrySnapshot copy = type_library;
            ours.merge(Extract(copy, L"HKCR\\" + key));
        }
        return ours;
    }

    RegistrySandbox sandbox_{RegistrySandbox::Classes::Sandboxed};
    AddinDll dll_;
};

TEST_F(AddinRegistration, WritesExactlyTheEntriesOfAllSixClassesOnceHoweverOftenItRuns) {
    ASSERT_EQ(S_OK, dll_.Register());
    const Written first = Read();
    EXPECT_EQ("", Differences(ExpectedRegistration(dll_.Path()), first.entries));

    // The type library points at the DLL itself, and each dual interface at the library.
    RegistrySnapshot ours = OursOnly(first.type_library);
    const auto value = [&ours](const std::wstring& key) -> std::wstring {
        const RegistrySnapshot found = Extract(ours, key);  // oleaut32 picks the case of "TypeLib"
        return found.size() == 1 && found.begin()->second.contains(L"") ? found.begin()->second.at(L"") : L"";
    };
    EXPECT_EQ(L"s:" + dll_.Path(), value(L"HKCR\\TypeLib\\" + GuidText(LIBID_VerranoPublisher) + L"\\1.0\\409\\win64"))
        << Differences({}, first.type_library);
    for (const std::wstring& key : TypeLibraryKeys()) {
        if (!key.starts_with(L"Interface")) continue;
        EXPECT_EQ(L"s:" + GuidText(LIBID_VerranoPublisher), value(L"HKCR\\" + key + L"\\TypeLib")) << key.c_str();
    }

    ASSERT_EQ(S_OK, dll_.Register());
    const Written second = Read();
    EXPECT_EQ("", Differences(first.entries, second.entries)) << "registering twice leaves one set";
    EXPECT_EQ("", Differences(first.type_library, second.type_library));
}

// Every add-in entry below the five AddIns keys goes, the AddIns keys stay (also for host years
// that are not installed), and so does every other NoRemove key; a second run finds nothing.
TEST_F(AddinRegistration, UnregisteringLeavesOnlyTheNoRemoveKeys) {
    ASSERT_EQ(S_OK, dll_.Register());
    ASSERT_EQ(S_OK, dll_.Unregister());
    const Written written = Read();
    EXPECT_EQ("", Differences(ExpectedAfterUnregistration(), written.entries));
    EXPECT_EQ("", Differences({}, OursOnly(written.type_library)));

    EXPECT_EQ(S_OK, dll_.Unregister()) << "what is not there is already unregistered";
    EXPECT_EQ("", Differences(ExpectedAfterUnregistration(), Read().entries));
}

TEST_F(AddinRegistration, UnregisteringANeverRegisteredServerSucceedsAndWritesNothing) {
    EXPECT_EQ(S_OK, dll_.Unregister());
    const Written written = Read();
    EXPECT_EQ("", Differences({}, written.entries));
    EXPECT_EQ("", Differences({}, written.type_library));
}

// A user without administrator rights: HKLM\SOFTWARE can be read, not written. The host entries
// cannot be made, so registration fails with the registry's access error and stops there.
TEST_F(AddinRegistration, AMachineRootThatRefusesWritesGivesTheAccessError) {
    {
        const ReadOnlyKey software(HKEY_LOCAL_MACHINE, L"SOFTWARE");
        EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), dll_.Register());
        EXPECT_EQ(E_ACCESSDENIED, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED)) << "one and the same error";
    }
    const Written written = Read();
    EXPECT_FALSE(written.entries.contains(L"HKLM\\SOFTWARE\\SolidWorks"));
    EXPECT_FALSE(written.entries.contains(L"HKCR\\VerranoPublisherAddin.DocView")) << "later classes are not run";
    EXPECT_EQ("", Differences({}, OursOnly(written.type_library))) << "nor the type library";
}

TEST_F(AddinRegistration, BothDirectionsGiveTheCallerItsThreadLocaleBack) {
    const LCID saved = ::GetThreadLocale();
    const LCID caller = ::ConvertDefaultLocale(LOCALE_SYSTEM_DEFAULT) == 0x0407 ? 0x040c : 0x0407;
    ASSERT_TRUE(::SetThreadLocale(caller));
    EXPECT_EQ(S_OK, dll_.Register());
    EXPECT_EQ(caller, ::GetThreadLocale());
    EXPECT_EQ(S_OK, dll_.Unregister());
    EXPECT_EQ(caller, ::GetThreadLocale());
    ::SetThreadLocale(saved);
}

}  // namespace
}  // namespace vrp::test
