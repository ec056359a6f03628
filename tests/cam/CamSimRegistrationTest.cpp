// The stand-in registered inside the test process, as the add-in's unit tests use it: the
// ProgIDs resolve through HKEY_CLASSES_ROOT, CoCreateInstance(CLSCTX_LOCAL_SERVER) reaches the
// in-process objects, the scenario decides what exists, and everything is put back afterwards.
#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamSimRegistration.h"
#include "sim/cam/CamSimRegistrationLock.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/RefCount.h"
#include "tests/support/RegistrySandbox.h"

#include "CamApi.h"
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <objbase.h>

#include <functional>
#include <memory>
#include <thread>

namespace vrp::camtest {
namespace {

using camsim::CamScenario;
using camsim::CamSimRegistration;
using camsim::CamSimRegistrationLock;
using camsim::GuidText;
using camsim::kQrcamProgId;
using camsim::kTornixProgId;
using test::JournalIs;

// Gives each test its own apartment and a fresh class id. The tests keep their registrations and
// interface pointers as locals of the test body, so these are gone before TearDown closes the
// apartment; one kept as a member would need to be reset there first.
class CamSimRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(::CoCreateGuid(&uncreatable_), S_OK);
    }
    void TearDown() override { ::CoUninitialize(); }

    // Asks for a local server only and returns the HRESULT as it came, so that a test can expect
    // an exact failure code, or a success that carries no object.
    static HRESULT Create(REFCLSID clsid, ComPtr<ITXApp>& app) {
        return ::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp), app.put_void());
    }

    // Made new for each test, so no class is registered under it and COM answers
    // REGDB_E_CLASSNOTREG.
    CLSID uncreatable_{};
};

TEST_F(CamSimRegistrationTest, ProgIdsResolveAndCreationReachesTheObjectsInThisProcess) {
    CamScenario scenario = camsim::DefaultCamScenario();
    // This text is set here and read back through each created object, which shows that the
    // objects come from this scenario.
    scenario.version_text = L"QUARROW CAM 2026";
    CamSimRegistration registration(scenario);
    ASSERT_EQ(registration.status(), S_OK);
    test::ExpectNoModuleLocks();  // its class objects belong to "another program"

    struct Row {
        const wchar_t* prog_id;
        const CLSID* clsid;
        const wchar_t* journal_name;
    } rows[] = {{kQrcamProgId, &CLSID_QrcamApplication, L"QrcamApplication"},
                {kTornixProgId, &CLSID_TornixApplication, L"TornixApplication"}};
    for (const Row& row : rows) {
        CLSID clsid{};
        ASSERT_EQ(::CLSIDFromProgID(row.prog_id, &clsid), S_OK);
        EXPECT_EQ(clsid, *row.clsid);
        // The pointer lives for one pass only. The first application is gone before the second is
        // created, so the live count is 1 in both passes and 0 after the loop.
        ComPtr<ITXApp> app;
        ASSERT_EQ(Create(clsid, app), S_OK);
        // The standard COM proxy offers IClientSecurity and these objects do not, so a failed
        // query means a direct pointer, although a local server was asked for.
        EXPECT_FALSE(app.try_query<IClientSecurity>()) << "the object itself, not a proxy";
        EXPECT_EQ(registration.LiveObjectCount(), 1u);
        UniqueBstr version;
        ASSERT_EQ(app->CamGetVersionText(version.put()), S_OK);
        EXPECT_EQ(ToWstring(version.get()), L"QUARROW CAM 2026");
    }
    EXPECT_EQ(registration.LiveObjectCount(), 0u);
    // Creation is journaled under the name of the class, not the ProgID that led to it.
    EXPECT_THAT(registration.Journal(), JournalIs({{L"CreateInstance", {L"QrcamApplication"}},
                                                   {L"CamGetVersionText", {}},
                                                   {L"CreateInstance", {L"TornixApplication"}},
                                                   {L"CamGetVersionText", {}}}));
}

TEST_F(CamSimRegistrationTest, TheScenarioDecidesWhichProgIdsResolveAndWhichClassesCreate) {
    CamScenario scenario;
    scenario.classes = {CLSID_TornixApplication};
    // QRCAM.TXApp resolves to a class nobody can create; TORNIX.TXApp does not resolve at all,
    // while its built-in class can be created.
    scenario.prog_ids = {{kQrcamProgId, uncreatable_}};
    CamSimRegistration registration(scenario);
    ASSERT_EQ(registration.status(), S_OK);

    CLSID clsid{};
    ASSERT_EQ(::CLSIDFromProgID(kQrcamProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, uncreatable_);
    ComPtr<ITXApp> app;
    EXPECT_EQ(Create(clsid, app), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(app);
    EXPECT_TRUE(FAILED(::CLSIDFromProgID(kTornixProgId, &clsid)));

    struct Row {
        const CLSID* clsid;
        HRESULT expected;
    } rows[] = {{&CLSID_TornixApplication, S_OK},
                {&CLSID_QrcamApplication, REGDB_E_CLASSNOTREG},
                {&CLSID_TXCamApplication, REGDB_E_CLASSNOTREG}};
    for (const Row& row : rows) {
        EXPECT_EQ(Create(*row.clsid, app), row.expected) << testing::PrintToString(camsim::CamClassDisplayName(*row.clsid));
        // Empties the pointer so that the object of one row does not stay alive into the next
        // creation.
        app = nullptr;
    }
    EXPECT_THAT(registration.Journal(), JournalIs({{L"CreateInstance", {L"TornixApplication"}},
                                                   {L"CreateInstance", {L"QrcamApplication"}},
                                                   {L"CreateInstance", {L"TXCamApplication"}}}));
}

TEST_F(CamSimRegistrationTest, CreationFailsOrSucceedsWithoutObjectAsTheScenarioSays) {
    CamScenario scenario;
    scenario.classes = {CLSID_QrcamApplication};
    // The numbers count creations: the first fails with the given code, the second succeeds with a
    // null pointer, and the third matches no entry and gives a real object. A client that looks
    // only at the HRESULT would use a null pointer after the second.
    scenario.failures = {{L"CreateInstance", 1, camsim::CamFailureKind::Hresult, CO_E_SERVER_EXEC_FAILURE},
                         {L"CreateInstance", 2, camsim::CamFailureKind::NoObject}};
    CamSimRegistration registration(scenario);
    ASSERT_EQ(registration.status(), S_OK);
    ComPtr<ITXApp> app;
    EXPECT_EQ(Create(CLSID_QrcamApplication, app), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_FALSE(app);
    EXPECT_EQ(Create(CLSID_QrcamApplication, app), S_OK);
    EXPECT_FALSE(app) << "a success without an object";
    EXPECT_EQ(Create(CLSID_QrcamApplication, app), S_OK);
    EXPECT_TRUE(app);
}

TEST_F(CamSimRegistrationTest, WhatWasThereBeforeIsPutBack) {
    // A previous registration (a demo run, say) left QRCAM.TXApp pointing somewhere.
    const std::wstring earlier = GuidText(uncreatable_);
    // The two ProgIDs start in opposite states, one present and one absent, so undoing the
    // registration has to write one value back and remove the other.
    ASSERT_EQ(camsim::SetProgIdClass(kQrcamProgId, earlier), S_OK);
    ASSERT_EQ(camsim::SetProgIdClass(kTornixProgId, std::nullopt), S_OK);
    {
        // The block ends the registration's life, and its destructor does the restoring that is
        // checked after it.
        CamScenario scenario;
        scenario.prog_ids = {{kTornixProgId, CLSID_TornixApplication}};
        CamSimRegistration registration(scenario);
        ASSERT_EQ(registration.status(), S_OK);
        // The scenario names only the other ProgID, so the earlier entry is taken away for as long
        // as the registration lasts and not merely left alone.
        EXPECT_EQ(camsim::ReadProgIdClass(kQrcamProgId), std::nullopt) << "absent while the scenario says so";
        EXPECT_EQ(camsim::ReadProgIdClass(kTornixProgId), GuidText(CLSID_TornixApplication));
    }
    EXPECT_EQ(camsim::ReadProgIdClass(kQrcamProgId), earlier);
    EXPECT_EQ(camsim::ReadProgIdClass(kTornixProgId), std::nullopt);
    // The restored entry was written by this test, so the test removes it; otherwise it would
    // outlive the run and lead to a class that cannot be created.
    ASSERT_EQ(camsim::SetProgIdClass(kQrcamProgId, std::nullopt), S_OK);

    // The class objects are revoked.
    ComPtr<ITXApp> app;
    // Created by class id, since neither ProgID resolves any more.
    EXPECT_TRUE(FAILED(Create(CLSID_TornixApplication, app)));
}

// The add-in's tests run inside a registry sandbox that redirects HKCU and HKLM. COM reads
// HKEY_CLASSES_ROOT from the prefix's own class store regardless, so the stand-in's ProgIDs
// resolve under the sandbox, and land outside it.
TEST_F(CamSimRegistrationTest, ProgIdsAreSeenByComThroughARegistrySandbox) {
    // Declared before the registration and so destroyed after it: the ProgIDs are written and
    // undone under the same redirection.
    test::RegistrySandbox sandbox;
    CamScenario scenario;
    scenario.classes = {CLSID_QrcamApplication};
    scenario.prog_ids = {{kQrcamProgId, CLSID_QrcamApplication}};
    CamSimRegistration registration(scenario);
    ASSERT_EQ(registration.status(), S_OK);

    CLSID clsid{};
    ASSERT_EQ(::CLSIDFromProgID(kQrcamProgId, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QrcamApplication);
    ComPtr<ITXApp> app;
    EXPECT_EQ(Create(clsid, app), S_OK);
    // HKEY_CLASSES_ROOT is a merged view of these two branches, so both are checked for a key that
    // went into the sandbox.
    EXPECT_FALSE(sandbox.KeyExists(HKEY_LOCAL_MACHINE, L"Software\\Classes\\QRCAM.TXApp"));
    EXPECT_FALSE(sandbox.KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\QRCAM.TXApp"));
}

// What another run of the prefix meets while a registration lasts: the lock is taken, so it
// waits, and gives up after its time with nothing written; once the registration is gone it
// gets the lock at once. Another thread stands for the other run: the mutex belongs to a thread.
struct LockAttempt {
    HRESULT status = E_UNEXPECTED;
    bool waited = false;
    int told_to_wait = 0;
};

LockAttempt TryLockFromAnotherThread(DWORD wait_ms) {
    LockAttempt attempt;
    std::thread([&attempt, wait_ms] {
        CamSimRegistrationLock lock(wait_ms, [&attempt] { ++attempt.told_to_wait; });
        attempt.status = lock.status();
        attempt.waited = lock.Waited();
    }).join();
    return attempt;
}

TEST_F(CamSimRegistrationTest, EachKindOfRegistrationHoldsThePrefixsLockWhileItLasts) {
    const std::vector<std::pair<const char*, std::function<std::shared_ptr<void>()>>> kinds = {
        {"in this process", [] { return std::make_shared<CamSimRegistration>(CamScenario{}); }},
        // A server registration that fails (no type library there) holds the lock all the same.
        {"as a local server",
         [] {
             return std::make_shared<camsim::CamSimServerRegistration>(CamScenario{}, L"C:\\nowhere\\TXCamSim.exe",
                                                                       L"", L"C:\\nowhere\\CamApi.tlb");
         }},
    };
    for (const auto& [name, make] : kinds) {
        SCOPED_TRACE(name);
        {
            const std::shared_ptr<void> registration = make();
            const LockAttempt meanwhile = TryLockFromAnotherThread(200);
            EXPECT_EQ(meanwhile.status, HRESULT_FROM_WIN32(ERROR_TIMEOUT));
            EXPECT_TRUE(meanwhile.waited);
            EXPECT_EQ(meanwhile.told_to_wait, 1) << "the waiting run says so once, before it waits";
        }
        const LockAttempt after = TryLockFromAnotherThread(200);
        EXPECT_EQ(after.status, S_OK);
        EXPECT_FALSE(after.waited);
        EXPECT_EQ(after.told_to_wait, 0);
    }
}

// A sandbox run holds the lock for the run and registers inside it, on the same thread; a run
// that died holding it does not keep the next one out.
TEST_F(CamSimRegistrationTest, TheLocksThreadRegistersInsideItAndALockLeftByADeadThreadIsTakenOver) {
    {
        CamSimRegistrationLock run(0);
        ASSERT_TRUE(run.Held());
        CamScenario scenario;
        scenario.classes = {CLSID_QrcamApplication};
        scenario.prog_ids = {{kQrcamProgId, CLSID_QrcamApplication}};
        CamSimRegistration registration(scenario);
        EXPECT_EQ(registration.status(), S_OK);
    }
    // A thread that takes the mutex and ends without letting go, as a killed process does, while
    // the next run already waits (with no handle open anywhere, the mutex simply goes).
    const UniqueHandle waiting(::CreateMutexW(nullptr, FALSE, CamSimRegistrationLock::kMutexName));
    std::thread([] {
        HANDLE mutex = ::CreateMutexW(nullptr, FALSE, CamSimRegistrationLock::kMutexName);
        ASSERT_NE(mutex, nullptr);
        ASSERT_EQ(::WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        ::CloseHandle(mutex);
    }).join();
    CamSimRegistrationLock next(200);
    EXPECT_TRUE(next.Held());
    EXPECT_TRUE(next.TookOverAbandoned());
}

}  // namespace
}  // namespace vrp::camtest
