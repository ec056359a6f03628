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

    // The DLL is loaded before the sandbox exists: the system DLLs it imports (the common
    // dialogs bring the print spooler) write keys of their own when they load, and those are
    // not what registration writes.
    AddinDll dll_;
    RegistrySandbox sandbox_{RegistrySandbox::Classes::Sandboxed};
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

// The host's AddIns entry and each CLSID\{class} key are the add-in's own (ForceRemove): what a
// broken or older install left inside them goes with the next registration and with the
// unregistration. What others keep around them stays: another add-in's entry, a value on the
// AddIns key, another class.
TEST_F(AddinRegistration, StaleContentOfItsOwnKeysGoesAndWhatOthersKeepAroundThemStays) {
    const std::wstring addins = L"SOFTWARE\\SolidWorks\\SolidWorks 2024\\AddIns";
    const std::wstring own_entry = addins + L"\\" + GuidText(CLSID_VerranoPublisherAddin);
    const std::wstring own_classes[] = {L"CLSID\\" + GuidText(CLSID_VerranoPublisherAddin),
                                        L"CLSID\\" + GuidText(CLSID_PMPageHandler)};
    const std::wstring other_addin = addins + L"\\{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";
    const std::wstring other_class = L"CLSID\\{1E2D3C4B-5A69-7887-96A5-B4C3D2E1F00F}";
    const auto plant_stale = [&] {
        for (const std::wstring& key : {own_entry, own_entry + L"\\Stale"})
            ASSERT_TRUE(sandbox_.SetString(HKEY_LOCAL_MACHINE, key, L"Stale", L"old"));
        for (const std::wstring& own_class : own_classes) {
            ASSERT_TRUE(sandbox_.SetString(HKEY_CLASSES_ROOT, own_class, L"Stale", L"old"));
            ASSERT_TRUE(sandbox_.SetString(HKEY_CLASSES_ROOT, own_class + L"\\LocalServer32", L"", L"C:\\old.exe"));
            ASSERT_TRUE(sandbox_.SetString(HKEY_CLASSES_ROOT, own_class + L"\\Programmable\\Stale", L"", L"old"));
        }
    };
    const auto with_others = [&](RegistrySnapshot expected) {
        expected[L"HKLM\\" + addins][L"Theirs"] = L"s:kept";
        expected[L"HKLM\\" + other_addin] = {{L"Title", L"s:Another add-in"}};
        expected[L"HKCR\\" + other_class] = {{L"", L"s:Another class"}};
        return expected;
    };

    ASSERT_EQ(S_OK, dll_.Register());
    ASSERT_TRUE(sandbox_.SetString(HKEY_LOCAL_MACHINE, addins, L"Theirs", L"kept"));
    ASSERT_TRUE(sandbox_.SetString(HKEY_LOCAL_MACHINE, other_addin, L"Title", L"Another add-in"));
    ASSERT_TRUE(sandbox_.SetString(HKEY_CLASSES_ROOT, other_class, L"", L"Another class"));
    plant_stale();
    ASSERT_EQ(S_OK, dll_.Register());
    EXPECT_EQ("", Differences(with_others(ExpectedRegistration(dll_.Path())), Read().entries))
        << "registering again";

    plant_stale();
    ASSERT_EQ(S_OK, dll_.Unregister());
    EXPECT_EQ("", Differences(with_others(ExpectedAfterUnregistration()), Read().entries)) << "unregistering";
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
