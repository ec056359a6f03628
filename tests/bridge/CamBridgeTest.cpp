// The bridge against the CAM stand-in registered in this process: connection to either edition,
// version, publishability, names and template resolution, with the boxes the user would see and
// the log lines support reads. Every CAM object is released after each case.
#include "support/ResourceLibraryScope.h"
#include "bridge/CamCallScope.h"
#include "bridge/CamConnection.h"
#include "bridge/CamDispatchIds.h"
#include "bridge/CamDocument.h"
#include "bridge/DispatchByName.h"
#include "bridge/Publishability.h"
#include "bridge/TemplateResolution.h"
#include "com/GuidText.h"
#include "publish/CamOutcomeBoxes.h"
#include "sim/cam/CamDispatch.h"
#include "sim/cam/CamSimRegistration.h"
#include "tests/cam/CamSimOnCamThread.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/UiRobot.h"
#include "ResourceIds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

namespace vrp {
namespace {

using camsim::CamFailure;
using camsim::CamFailureKind;
using camsim::CamScenario;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Lines = std::vector<std::string>;

// The edition question as the user reads it: the names come from the editions' rows.
constexpr wchar_t kUseTornix[] =
    L"QUARROW CAM is not available, but the standalone CAM application Tornix is installed.\n\n"
    L"Do you want to publish with Tornix?";

// Converts by way of the path class's narrow encoding, which leaves ASCII text as it is. Log lines
// and trace messages are narrow strings while names and folders are wide, so expected values pass
// through here before they are compared or shown.
std::string Narrow(const std::wstring& text) { return std::filesystem::path(text).string(); }

class CamBridge : public ::testing::Test {
protected:
    // S_OK and not merely success is asked for: S_FALSE would mean that COM was already
    // initialised on this thread, and the case would then run in an apartment it does not own.
    // TearDown gives back the one initialisation made here.
    void SetUp() override {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        // Some cases compare box texts with English literals, kUseTornix among them, so the
        // language is set before each case and not taken from the machine or from a case that ran
        // earlier.
        SetCurrentLanguageName(L"english");
    }
    // Runs while the fixture's members still exist, so COM is closed before the log capture, the
    // registry sandbox and the environment are taken down.
    void TearDown() override {
        ::CoUninitialize();
    }

    // Runs body against a stand-in made from the scenario and checks that nothing of it stays alive.
    template <class Body>
    void WithCam(const CamScenario& scenario, Body body) {
        {
            const camtest::CamSimOnCamThread cam = camtest::RegisterCamSimOnCamThread(scenario);
            // A fatal assertion returns from the function it stands in, here WithCam and not the
            // test. In the same way an ASSERT inside a body leaves only that lambda, and the
            // checks after the call still run.
            ASSERT_EQ(cam->status(), S_OK);
            body(*cam);
            // Asked after the body has returned, when the smart pointers local to it are gone, and
            // before the registration ends. A reference that outlives the body, such as one kept
            // in a captured variable, shows up here as a count above zero.
            EXPECT_EQ(cam->LiveObjectCount(), 0u) << "every CAM object must be released";
        }
    }

    // The command's session with the default edition, for cases that do not test the
    // connection; let go of afterwards as the add-in lets go of it.
    template <class Body>
    void WithSession(const CamScenario& scenario, Body body) {
        // Built on WithCam so that the session is released inside its body, before the count of
        // live objects is taken. The scenario must therefore offer an edition that connects
        // without a question, as no robot is set up to answer a box.
        WithCam(scenario, [&](camsim::CamSimRegistration& cam) {
            std::shared_ptr<CamSession> session = ConnectToCamApplication();
            ASSERT_TRUE(session->application);
            // Throws away the lines written while connecting. Bodies compare the whole of the next
            // Take with their expected lines, so anything left over from the connection would make
            // them fail.
            log_.Take();
            body(*session, cam);
            // Reached also when the body stopped at a fatal assertion, since that returns from the
            // body's lambda alone. Without this release a failed case would report leaked CAM
            // objects on top of its real failure.
            CamCallScope calls([] { return false; });
            calls.Release(session, LetGoOfCamObjects);
        });
    }

    // The order of these members matters: log_ is initialised from env_.AppData(), and members are
    // constructed in the order of their declaration. Moving log_ above env_ would read an object
    // not yet constructed.
    test::TestEnvironment env_;
    test::RegistrySandbox registry_;
    test::LogCapture log_{env_.AppData()};
};

// Returned by value, so a case can change its copy freely. Cases set just the fields they are
// about and rely on the defaults for the rest, for instance on an active document and on a machine
// list that is empty.
CamScenario Scenario() { return camsim::DefaultCamScenario(); }

// Released, the session lets go of the document and what was read of its machine together with
// the application, on the CAM thread and at once, even while something still holds the session
// itself (a call the user gave up on does): nothing of the CAM application is left to go later.
TEST_F(CamBridge, ReleasingTheSessionLetsGoOfTheDocumentAndItsMachineAtOnce) {
    // Uses WithCam and not WithSession because the release is the thing under test: the case must
    // hold a second owner of the session and look at the count before and after.
    WithCam(Scenario(), [&](camsim::CamSimRegistration& cam) {
        std::shared_ptr<CamSession> session = ConnectToCamApplication();
        ASSERT_TRUE(session->application);
        // The session's document and machine are read on the CAM thread, where the objects belong.
        // The reads also fill the session: without them it would hold the application alone, and
        // the release would have less to prove.
        camtest::OnCamThread([&] {
            ASSERT_TRUE(session->Document().has_value());
            ASSERT_TRUE(session->DocumentMachine().MachineType().has_value());
            EXPECT_TRUE(session->DocumentMachine().Machine());
            EXPECT_TRUE(session->DocumentMachine().Identity());
        });
        // Taken before the release so that the later zero means something. Three live objects show
        // that the session really kept the document and the machine after the lambda above had
        // ended.
        const size_t alive = cam.LiveObjectCount();
        EXPECT_EQ(alive, 3u) << "the application, the document and its machine";
        // A second owner keeps the session object itself alive through the release. If the CAM
        // pointers went only with the session's destructor, they would still be alive at the last
        // check and the count would stay at three.
        const std::shared_ptr<CamSession> still_held = session;
        {
            CamCallScope calls([] { return false; });
            calls.Release(session, LetGoOfCamObjects);
        }
        // Release empties the pointer it is given, while the session lives on through still_held
        // with its application pointer cleared. Both are checked because either could hold without
        // the other.
        EXPECT_FALSE(session);
        EXPECT_FALSE(still_held->application);
        EXPECT_EQ(cam.LiveObjectCount(), 0u);
    });
}

TEST_F(CamBridge, ConnectsToEitherEditionAskingBeforeTheStandaloneOne) {
    // The expected logs show the order of attempts: the ProgID's class, then the hardcoded class,
    // then the same two steps for the other edition. The rows answered Yes and No have identical
    // logs because the standalone instance is created before the question; after No it must be
    // released again, which WithCam's count checks.
    struct Case {
        const char* name;
        // The classes that can be created, kept apart from the ProgIDs so that a row can break one
        // step alone. One row maps QRCAM.TXApp to a class missing from this list: the lookup
        // succeeds, the creation fails, and the hardcoded class has to serve.
        std::vector<CLSID> classes;
        std::vector<camsim::CamProgId> prog_ids;
        std::optional<int> answer;   // the button pressed on the one box shown
        UINT box_text;               // 0: no box
        const wchar_t* box_words;    // what the box reads in English
        bool connected;
        // The product flag of the connected edition, 1 for QUARROW CAM and 0 for Tornix. The value
        // -1 is this table's own mark for no application, chosen so that it cannot be mistaken for
        // either.
        int flag;
        Lines log;
    } cases[] = {
        {"both editions", {CLSID_QrcamApplication, CLSID_TornixApplication},
         {{L"QRCAM.TXApp", CLSID_QrcamApplication}, {L"TORNIX.TXApp", CLSID_TornixApplication}}, std::nullopt, 0, nullptr, true, 1,
         {"Creating QRCAM.TXApp", "SuccessFully created instance  of QRCAM.TXApp"}},
        {"only standalone, Yes", {CLSID_TornixApplication}, {{L"TORNIX.TXApp", CLSID_TornixApplication}}, IDYES,
         IDS_ASK_USE_STANDALONE_CAM, kUseTornix, true, 0,
         {"Creating QRCAM.TXApp", "Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
          "Unable to create instance with hardcoded clsid of QRCAM.TXApp", "Creating TORNIX.TXApp Object",
          "SuccessFully created instance  of TORNIX.TXApp"}},
        {"only standalone, No", {CLSID_TornixApplication}, {{L"TORNIX.TXApp", CLSID_TornixApplication}}, IDNO,
         IDS_ASK_USE_STANDALONE_CAM, kUseTornix, false, -1,
         {"Creating QRCAM.TXApp", "Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
          "Unable to create instance with hardcoded clsid of QRCAM.TXApp", "Creating TORNIX.TXApp Object",
          "SuccessFully created instance  of TORNIX.TXApp"}},
        {"neither", {}, {}, IDOK, IDS_ERR_NO_CAM,
         L"No CAM application could be started: neither QUARROW CAM nor Tornix is available.", false, -1,
         {"Creating QRCAM.TXApp", "Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
          "Unable to create instance with hardcoded clsid of QRCAM.TXApp", "Creating TORNIX.TXApp Object",
          "Unable to get CLSID for TORNIX.TXApp, trying hardcoded CLSID",
          "Unable to create instance of TORNIX.TXApp using hardcoded CLSID"}},
        {"ProgID missing, fallback class creatable", {CLSID_QrcamApplication}, {}, std::nullopt, 0, nullptr, true, 1,
         {"Creating QRCAM.TXApp", "Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
          "SuccessFully created instance  of QRCAM.TXApp"}},
        {"ProgID names a class that cannot be created", {CLSID_QrcamApplication},
         {{L"QRCAM.TXApp", CLSID_TXCamApplication}}, std::nullopt, 0, nullptr, true, 1,
         {"Creating QRCAM.TXApp", "Unable to create instance with clsid for QRCAM.TXApp, using hardcoded clsid",
          "SuccessFully created instance  of QRCAM.TXApp"}},
        {"standalone ProgID missing, its fallback creatable", {CLSID_TornixApplication}, {}, IDYES,
         IDS_ASK_USE_STANDALONE_CAM, kUseTornix, true, 0,
         {"Creating QRCAM.TXApp", "Unable to get clsid for QRCAM.TXApp, using hardcoded clsid",
          "Unable to create instance with hardcoded clsid of QRCAM.TXApp", "Creating TORNIX.TXApp Object",
          "Unable to get CLSID for TORNIX.TXApp, trying hardcoded CLSID",
          "SuccessFully created instance  of TORNIX.TXApp using hardcoded CLSID"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.classes = c.classes;
        scenario.prog_ids = c.prog_ids;
        WithCam(scenario, [&](camsim::CamSimRegistration&) {
            test::UiRobot robot;
            // The answer is queued before the connection starts, because ConnectToCamApplication
            // does not return until its box has been answered. Rows without an answer expect no
            // box at all.
            if (c.answer) robot.Answer(*c.answer);
            log_.Take();
            std::shared_ptr<CamSession> session = ConnectToCamApplication();
            EXPECT_EQ(bool(session->application), c.connected);
            // The edition is looked at only when there is an application. A release holds an
            // edition even before any connection, so reading the flag without this test would give
            // 1 for the rows that found nothing.
            EXPECT_EQ(session->application ? session->release.edition->ProductFlag() : -1, c.flag);
            // Connecting settles the edition but not the year. The year stays unknown until the
            // version text has been read, which the version case below tests by itself.
            EXPECT_EQ(session->release.year, kUnknownCamYear);
            EXPECT_THAT(log_.Take(), ElementsAreArray(c.log));
            // Fatal, because the checks that follow index the first box. It also catches a second
            // box, such as an error shown after the user has already said No.
            ASSERT_EQ(robot.Boxes().size(), c.box_text ? 1u : 0u);
            if (c.box_text) {
                const test::Box& box = robot.Boxes()[0];
                // Compared with the literal words and not with the loaded resource, so the edition
                // names filled into the question are checked too. The title has nothing filled in
                // and can be compared with its resource.
                EXPECT_EQ(box.text, c.box_words);
                EXPECT_EQ(box.title, LoadResourceString(IDS_TITLE));
                EXPECT_EQ(box.icon, c.box_text == IDS_ERR_NO_CAM ? test::BoxIcon::Error : test::BoxIcon::Information);
            }
        });
    }
}

// A row added to the table must stay apart from the others: a ProgID, class or name of its own,
// one edition branded for the host, tried first and used without a question, and the flag the
// page owner is told is 1 for that one and 0 for every other.
TEST(CamEditions, EachRowIsAnEditionOfItsOwnAndOnlyTheHostBrandedFirstIsUsedUnasked) {
    const auto editions = CamEditions();
    ASSERT_FALSE(editions.empty());
    std::set<std::wstring> prog_ids, class_ids, names;
    for (size_t i = 0; i < editions.size(); ++i) {
        const CamEdition& edition = editions[i];
        SCOPED_TRACE(Narrow(edition.prog_id));
        EXPECT_TRUE(prog_ids.insert(edition.prog_id).second);
        EXPECT_TRUE(class_ids.insert(GuidText(*edition.fallback_class)).second);
        EXPECT_TRUE(names.insert(edition.display_name).second);
        // The position in the table carries meaning: index 0 must be the branded edition with flag
        // 1 and no question, and later rows must have flag 0 and a question. An edition added in
        // front of the first row would fail all three checks.
        EXPECT_EQ(edition.branded_for_host, i == 0);
        EXPECT_EQ(edition.ProductFlag(), i == 0 ? 1 : 0);
        EXPECT_EQ(edition.question_before_use != 0, i > 0);
    }
    // Addresses are compared, not contents: the host's edition has to be the table's own row. A
    // copy would pass a comparison of fields and yet fail wherever editions are told apart by
    // pointer.
    EXPECT_EQ(&HostBrandedEdition(), &editions[0]);
    // The flag starts at 1 before the connection.
    EXPECT_EQ(CamRelease{}.edition, &kQuarrowCam);
}

TEST_F(CamBridge, VersionIsTheYearAtTheEndOfTheVersionText) {
    struct Row {
        const wchar_t* text;
        bool fails;
        int version;
    } rows[] = {{L"Tornix 2026", false, 2026}, {L" 2026", false, 2026}, {L"202", false, 202}, {L"", false, 0},
                {L"Tornix 2025.5 SP1", false, 5}, {L"x", true, -1}};
    for (const Row& row : rows) {
        CamScenario scenario = Scenario();
        scenario.version_text = row.text;
        if (row.fails) scenario.failures.push_back({L"CamGetVersionText", 0, CamFailureKind::Hresult, E_FAIL});
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            // The fallback turns a failed read into kUnknownCamYear, so the row that expects -1
            // also holds that constant to its value. It must stay different from 0, which is what
            // an empty version text gives.
            EXPECT_EQ(GetCamVersion(session.application.get()).value_or(kUnknownCamYear), row.version) << Narrow(row.text);
            const Lines expected = row.fails ? Lines{"Getting TX version", "Failed to get TX version"}
                                             : Lines{"Getting TX version"};
            EXPECT_EQ(log_.Take(), expected);
        });
    }
}

TEST_F(CamBridge, PublishabilityByTheCamsAnswerOrByWalkingTheMachine) {
    // The SUCCEEDED line goes with a yes, not with a call that merely returned. An answer of no
    // and a call that fails with E_FAIL both stop after the \"available\" line, so these logs do
    // not tell the two apart.
    const Lines available{"Getting TXDoc", "IsPostingAllowed API available"};
    const Lines succeeded{"Getting TXDoc", "IsPostingAllowed API available", "IsPostingAllowed API SUCCEEDED"};
    const Lines not_available{"Getting TXDoc", "IsPostingAllowed API NOT available"};
    const Lines crashed{"Getting TXDoc", "IsPostingAllowed API available", "IsPostingAllowed API crashed"};
    using Groups = std::vector<camsim::CamGroupData>;
    // Rows without the API reach the walk, which looks for an item flag equal to VARIANT_TRUE. A
    // machine whose groups cannot be had counts as publishable, whereas groups that are there but
    // hold no such flag do not. A status that means the server is gone overrides both and gives
    // its own message.
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything. Whatever
        // a row needs it must build itself; the Groups alias can be used there because it is a
        // type and not a variable.
        void (*arrange)(CamScenario&);
        bool publishable;
        UINT message;  // 0: none
        Lines log;
    } cases[] = {
        {"API says yes", [](CamScenario&) {}, true, 0, succeeded},
        {"API says no", [](CamScenario& s) { s.posting_allowed = VARIANT_FALSE; }, false, IDS_ERR_NOTHING_TO_POST, available},
        {"API call fails",
         [](CamScenario& s) { s.failures.push_back({L"IsPostingAllowed", 0, CamFailureKind::Hresult, E_FAIL}); }, false,
         IDS_ERR_NOTHING_TO_POST, available},
        {"API answers 1, not -1", [](CamScenario& s) { s.posting_allowed = 1; }, false, IDS_ERR_NOTHING_TO_POST, available},
        {"API faults: the walk decides",
         [](CamScenario& s) { s.failures.push_back({L"IsPostingAllowed", 0, CamFailureKind::Fault, S_OK}); }, true, 0,
         crashed},
        {"API missing: the walk decides", [](CamScenario& s) { s.has_is_posting_allowed = false; }, true, 0, not_available},
        {"walk: flag in the second group",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             // The one set flag is the second item of the second group. A walk that looked only at
             // the first group, or only at the first item of each, would wrongly answer no.
             s.machine.groups = Groups{{{VARIANT_FALSE}}, {{VARIANT_FALSE, VARIANT_TRUE}}};
         },
         true, 0, not_available},
        {"walk: groups without items",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             // Two groups exist but hold no items, so the walk runs to its end without finding a
             // flag and the answer is no. Compare the rows below, where the group list itself is
             // missing and the answer is yes.
             s.machine.groups = Groups{{}, {}};
         },
         false, IDS_ERR_NOTHING_TO_POST, not_available},
        {"walk: flag of 1 does not count",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             // VARIANT_TRUE is -1, and the flag has to equal it. A test for anything other than
             // zero would take this 1 for a yes.
             s.machine.groups = Groups{{{1}}};
         },
         false, IDS_ERR_NOTHING_TO_POST, not_available},
        {"walk: machine without a group list",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             // With no group list there is nothing to judge by, and the document is let through.
             // The next row reaches the same answer by a failing call: E_FAIL says that the list
             // is unreadable, not that the server has gone.
             s.machine.has_group_list = false;
         },
         true, 0, not_available},
        {"walk: the machine's group-list call fails",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.failures.push_back({L"CamGetMachineGroups", 0, CamFailureKind::Hresult, E_FAIL});
         },
         true, 0, not_available},
        {"walk: a list entry without a group list",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.document_kind = 2;
             camsim::CamMachineData entry;
             // The entry's only flag is false, so the expected yes cannot come from the flags. It
             // can come only from the missing group list, which makes this list entry behave like
             // the single machine above.
             entry.groups = Groups{{{VARIANT_FALSE}}};
             entry.has_group_list = false;
             s.machine_list = {entry};
         },
         true, 0, not_available},
        {"walk: a list entry's group-list call fails",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.document_kind = 2;
             camsim::CamMachineData entry;
             entry.groups = Groups{{{VARIANT_FALSE}}};
             s.machine_list = {entry};
             s.failures.push_back({L"CamGetMachineGroups", 0, CamFailureKind::Hresult, E_FAIL});
         },
         true, 0, not_available},
        {"walk: empty machine list",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             // Kind 2 makes the walk go through the machine list, which the default scenario
             // leaves empty. With no machine there is no flag, so the answer is no, unlike a
             // machine that is there but has no group list.
             s.document_kind = 2;
         },
         false, IDS_ERR_NOTHING_TO_POST, not_available},
        {"walk: first list entry cannot be fetched",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.document_kind = 2;
             camsim::CamMachineData entry;
             // Both entries carry a set flag, so a walk that skipped the failed entry and went on
             // would answer yes. The expected no shows that failing to fetch the first entry ends
             // the search.
             entry.groups = Groups{{{VARIANT_TRUE}}};
             s.machine_list = {entry, entry};
             s.failures.push_back({L"CamListGetItem", 1, CamFailureKind::Hresult, E_FAIL});
         },
         false, IDS_ERR_NOTHING_TO_POST, not_available},
        {"walk: second list entry has the flag",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.document_kind = 2;
             camsim::CamMachineData first, second;
             first.groups = Groups{{{VARIANT_FALSE}}};
             // The flag is set in the second machine alone, so a single entry with false must not
             // end the walk. The search goes on from machine to machine until a set flag turns up.
             second.groups = Groups{{{VARIANT_TRUE}}};
             s.machine_list = {first, second};
         },
         true, 0, not_available},
        {"no CAM document", [](CamScenario& s) { s.has_active_document = false; }, false, IDS_ERR_NO_CAM_DOCUMENT,
         {"Getting TXDoc", "Failed to get TXDoc dispatch"}},
        // A CAM that dies after handing out its document fails every later call the same way.
        {"CAM dies in IsPostingAllowed",
         [](CamScenario& s) {
             // The two failures have different codes on purpose. The expected log shows
             // 0x800706BE, the status of the call that failed first, and not 0x800706BA from the
             // later one, so the first sign of trouble is what support gets to read.
             s.failures.push_back({L"IsPostingAllowed", 0, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_CALL_FAILED)});
             s.failures.push_back(
                 {L"CamGetDocumentKind", 0, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)});
         },
         false, IDS_ERR_CAM_NOT_RESPONDING,
         {"Getting TXDoc", "IsPostingAllowed API available", "CAM application stopped responding, HRESULT 0x800706BE"}},
        // The failed call's own status tells it, also when the CAM still answers the next call.
        {"IsPostingAllowed reports a server fault, the CAM lives on",
         [](CamScenario& s) {
             s.failures.push_back({L"IsPostingAllowed", 0, CamFailureKind::Hresult, RPC_E_SERVERFAULT});
         },
         false, IDS_ERR_CAM_NOT_RESPONDING,
         {"Getting TXDoc", "IsPostingAllowed API available", "CAM application stopped responding, HRESULT 0x80010105"}},
        {"a walk call reports a server gone, the CAM lives on",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.failures.push_back(
                 {L"CamGetItemPostingFlag", 0, CamFailureKind::Hresult, HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)});
         },
         false, IDS_ERR_CAM_NOT_RESPONDING,
         {"Getting TXDoc", "IsPostingAllowed API NOT available", "CAM application stopped responding, HRESULT 0x800706BA"}},
        {"CAM dies during the walk",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.failures.push_back({L"CamGetGroupItems", 0, CamFailureKind::Hresult, RPC_E_DISCONNECTED});
             // This failure carries 2 where the one above carries 0. The walk has to read the
             // document's kind once to choose between one machine and a list; were that first read
             // to fail as well, the walk would not get as far as the group items.
             s.failures.push_back({L"CamGetDocumentKind", 2, CamFailureKind::Hresult, RPC_E_DISCONNECTED});
         },
         false, IDS_ERR_CAM_NOT_RESPONDING,
         {"Getting TXDoc", "IsPostingAllowed API NOT available", "CAM application stopped responding, HRESULT 0x80010108"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        c.arrange(scenario);
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            test::UiRobot robot;
            // An answer is queued just for rows that expect a message. The size check below then
            // demands exactly one box for those rows and none for the others, before the first box
            // is looked at.
            if (c.message) robot.Answer(IDOK);
            EXPECT_EQ(CheckDocumentPublishable(session), c.publishable);
            EXPECT_THAT(log_.Take(), ElementsAreArray(c.log));
            ASSERT_EQ(robot.Boxes().size(), c.message ? 1u : 0u);
            if (c.message) {
                EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(c.message));
                EXPECT_EQ(robot.Boxes()[0].icon, test::BoxIcon::Error);
            }
        });
    }
}

// The bridge itself shows nothing: the connection asks its caller about an edition that is not
// the first choice and tells why it gave no application; the document check tells what it found.
TEST_F(CamBridge, TheBridgeTellsOutcomesAndAsksItsCallerWithoutShowingABox) {
    using Outcome = CamConnection::Outcome;
    // The answers are chosen so that they could not explain the result by themselves. With both
    // editions present the caller would refuse, yet the connection succeeds because nobody asks;
    // with neither present the caller would agree, and there is still no application and no
    // question.
    struct Case {
        const char* name;
        std::vector<CLSID> classes;
        bool use_edition;  // the caller's answer when asked
        std::vector<UINT> asked;
        Outcome outcome;
    } cases[] = {
        {"both editions", {CLSID_QrcamApplication, CLSID_TornixApplication}, false, {}, Outcome::Connected},
        {"only standalone, used", {CLSID_TornixApplication}, true, {IDS_ASK_USE_STANDALONE_CAM}, Outcome::Connected},
        {"only standalone, declined", {CLSID_TornixApplication}, false, {IDS_ASK_USE_STANDALONE_CAM},
         Outcome::EditionDeclined},
        {"neither", {}, true, {}, Outcome::NoCamApplication},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.classes = c.classes;
        // Without ProgIDs every row has to connect through the hardcoded classes. The order of the
        // attempts is tested above; here only the outcome and the question matter.
        scenario.prog_ids = {};
        WithCam(scenario, [&](camsim::CamSimRegistration&) {
            test::UiRobot robot;
            std::vector<UINT> asked;
            CamConnection connection = ConnectCamApplication(
                [&](const EditionQuestion& question) {
                    // Recording the ids checks the number of questions as well as their text: a
                    // question put twice would leave two entries and differ from the expected
                    // list.
                    asked.push_back(question.text_id);
                    EXPECT_EQ(question.first_choice, L"QUARROW CAM");
                    EXPECT_EQ(question.offered, L"Tornix");
                    return c.use_edition;
                },
                [] { return false; });
            EXPECT_EQ(connection.outcome, c.outcome);
            // The session is tested before its application because an outcome without a connection
            // may come without a session. Only Connected may hand out an application; a declined
            // edition must not leave one behind.
            EXPECT_EQ(connection.session && connection.session->application, c.outcome == Outcome::Connected);
            EXPECT_EQ(asked, c.asked);
            EXPECT_TRUE(robot.Boxes().empty());
        });
    }
}

TEST_F(CamBridge, TheDocumentCheckTellsWhatItFoundWithoutShowingABox) {
    using Outcome = PublishableVerdict::Outcome;
    // The failure field is a real status only when the CAM stopped responding. A missing document
    // and nothing to post are findings, not errors, so their verdicts carry S_OK and a caller must
    // go by the outcome.
    struct Case {
        const char* name;
        void (*arrange)(CamScenario&);
        Outcome outcome;
        HRESULT failure;
    } cases[] = {
        {"publishable", [](CamScenario&) {}, Outcome::Publishable, S_OK},
        {"no CAM document", [](CamScenario& s) { s.has_active_document = false; }, Outcome::NoDocument, S_OK},
        {"nothing to post",
         [](CamScenario& s) {
             s.has_is_posting_allowed = false;
             s.document_kind = 2;
         },
         Outcome::NothingToPost, S_OK},
        {"CAM gone",
         [](CamScenario& s) {
             s.failures.push_back({L"CamGetActiveDocument", 0, CamFailureKind::Hresult, RPC_E_DISCONNECTED});
         },
         Outcome::CamStoppedResponding, RPC_E_DISCONNECTED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        c.arrange(scenario);
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            // No answer is queued, since this check must not open a box. CheckDocumentPublishable,
            // tested above, is the layer that turns a verdict into a message.
            test::UiRobot robot;
            const PublishableVerdict verdict = CheckCamDocument(session, [] { return true; });
            EXPECT_EQ(verdict.outcome, c.outcome);
            EXPECT_EQ(verdict.failure, c.failure);
            EXPECT_TRUE(robot.Boxes().empty());
            for (const std::string& line : log_.Take())
                EXPECT_EQ(line.find("stopped responding"), std::string::npos) << "telling it is the caller's";
        });
    }
}

// A CAM server that died or crashed is not a part without CAM data: the user is told that the CAM
// stopped responding, and the log keeps the status.
TEST_F(CamBridge, ADeadCamIsNotReportedAsAMissingDocument) {
    // Two groups of codes: those that mean the server is gone or was given up on, and those that
    // leave it alive. The last two rows guard the border, so that an ordinary failure or a busy
    // server is not reported as dead.
    struct Row {
        HRESULT hr;
        UINT message;
    } rows[] = {
        {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), IDS_ERR_CAM_NOT_RESPONDING},
        {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), IDS_ERR_CAM_NOT_RESPONDING},
        {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE), IDS_ERR_CAM_NOT_RESPONDING},
        {RPC_E_DISCONNECTED, IDS_ERR_CAM_NOT_RESPONDING},
        {RPC_E_SERVERFAULT, IDS_ERR_CAM_NOT_RESPONDING},
        {RPC_E_CALL_CANCELED, IDS_ERR_CAM_NOT_RESPONDING},  // the user gave up waiting for it
        {E_FAIL, IDS_ERR_NO_CAM_DOCUMENT},
        {RPC_E_CALL_REJECTED, IDS_ERR_NO_CAM_DOCUMENT},  // busy, not gone
    };
    for (const Row& row : rows) {
        // Room for \"0x\", eight digits and the closing zero, 11 characters in all. The cast below
        // is there because HRESULT is signed while the format expects an unsigned value.
        char hex[11];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(row.hr));
        SCOPED_TRACE(hex);
        CamScenario scenario = Scenario();
        scenario.failures.push_back({L"CamGetActiveDocument", 0, CamFailureKind::Hresult, row.hr});
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            test::UiRobot robot;
            robot.Answer(IDOK);
            EXPECT_FALSE(CheckDocumentPublishable(session));
            // Both kinds of failure log that the document was not had. The line with the status is
            // added only for a CAM that is gone, so the log tells more than the missing-document
            // message does.
            Lines expected{"Getting TXDoc", "Failed to get TXDoc dispatch"};
            if (row.message == IDS_ERR_CAM_NOT_RESPONDING)
                expected.push_back(std::string("CAM application stopped responding, HRESULT ") + hex);
            EXPECT_EQ(log_.Take(), expected);
            ASSERT_EQ(robot.Boxes().size(), 1u);
            EXPECT_EQ(robot.Boxes()[0].text, LoadResourceString(row.message));
            EXPECT_EQ(robot.Boxes()[0].title, LoadResourceString(IDS_TITLE));
            EXPECT_EQ(robot.Boxes()[0].icon, test::BoxIcon::Error);
        });
    }
    // Both libraries say it, each in its own words.
    const std::wstring english = LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING);
    // Switched back right after the one text is read, so nothing later in the case sees German.
    // The two checks for empty text are needed because a text missing from one library would also
    // count as different.
    SetCurrentLanguageName(L"german");
    const std::wstring german = LoadResourceString(IDS_ERR_CAM_NOT_RESPONDING);
    SetCurrentLanguageName(L"english");
    EXPECT_FALSE(english.empty());
    EXPECT_FALSE(german.empty());
    EXPECT_NE(english, german);
}

// A machine-list document is a mill document without asking its list; any other kind is a
// single-machine document whose machine tells its type.
TEST_F(CamBridge, MachineTypeOfTheDocument) {
    using Ops = std::vector<std::wstring>;
    const Ops kind_only{L"CamGetDocumentKind"};
    const Ops single{L"CamGetDocumentKind", L"CamGetDocumentMachine", L"CamGetMachineType"};
    struct Case {
        const char* name;
        long kind;
        long type;
        // How many machines the list holds. The rows with 0 and with 2 expect the same single call
        // and the same type, which shows that the list is not consulted.
        size_t listed;
        std::vector<CamFailure> failures;
        bool succeeds;
        long expected_type;
        bool hands_out_machine;
        Ops ops;
    } cases[] = {
        {"turn machine", 1, 3, 0, {}, true, 3, true, single},
        {"any kind but 2 has one machine", 7, 4, 0, {}, true, 4, true, single},
        {"another type is carried through", 1, 5, 0, {}, true, 5, true, single},
        {"machine list, empty", 2, 3, 0, {}, true, 1, false, kind_only},
        {"machine list with entries", 2, 3, 2, {}, true, 1, false, kind_only},
        {"kind unreadable", 1, 3, 0, {{L"CamGetDocumentKind", 0, CamFailureKind::Hresult, E_FAIL}}, false, 0, false,
         kind_only},
        {"no machine", 1, 3, 0, {{L"CamGetDocumentMachine", 0, CamFailureKind::NoObject}}, false, 0, false,
         {L"CamGetDocumentKind", L"CamGetDocumentMachine"}},
        {"type unreadable", 1, 3, 0, {{L"CamGetMachineType", 0, CamFailureKind::Hresult, E_FAIL}}, false, 0, false,
         single},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.document_kind = c.kind;
        scenario.machine.type = c.type;
        // The entries are copies of the configured machine, whose type is 3 in these rows. The
        // expected type of 1 can therefore not have come from a list entry.
        scenario.machine_list.assign(c.listed, scenario.machine);
        scenario.failures = c.failures;
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration& cam) {
            ASSERT_TRUE(session.Document().has_value());
            // Cleared after the document has been fetched, so the journal holds just the calls
            // made by MachineType. The journal is also read before Machine() is called below,
            // because a part that failed may be asked for again there.
            cam.ClearJournal();
            const CamAnswer<long> type = session.DocumentMachine().MachineType();
            EXPECT_EQ(test::OpsOf(cam.Journal()), c.ops);
            EXPECT_EQ(type.has_value(), c.succeeds);
            if (c.succeeds) {
                EXPECT_EQ(*type, c.expected_type);
            }
            // A part that could not be read is asked for again: only what was read is kept.
            EXPECT_EQ(bool(session.DocumentMachine().Machine()), c.hands_out_machine);
        });
    }
}

TEST_F(CamBridge, ControllerAndMachineNames) {
    // S_FALSE is a success code by COM's rules, so a plain test for failure would accept it. The
    // row that uses it expects no machine name.
    const CamFailure name_s_false{L"CamGetMachineName", 0, CamFailureKind::Hresult, S_FALSE};
    const CamFailure null_name{L"CamGetMachineName", 0, CamFailureKind::NoObject};
    const CamFailure null_path{L"CamGetControllerPath", 0, CamFailureKind::NoObject};
    // The controller is whatever follows the last backslash: \"C:\\Controllers\\\" has nothing
    // there and gives an empty name, and \"Lathe.ctl\" has no backslash and comes back whole. Type
    // 2 gives neither name. The list rows have type 0 and still give names, so an entry's own type
    // does not decide.
    struct Case {
        const char* name;
        long kind;
        long type;
        const wchar_t* controller_path;
        const wchar_t* machine_name;
        std::vector<CamFailure> failures;
        const wchar_t* controller;
        std::optional<std::wstring> machine;
    } cases[] = {
        {"mill, path with folders", 1, 1, L"C:\\Controllers\\Mill\\Fanuc 0i.ctl", L"M1", {}, L"Fanuc 0i.ctl", L"M1"},
        {"turn, no backslash", 1, 3, L"Lathe.ctl", L"M1", {}, L"Lathe.ctl", L"M1"},
        {"mill-turn, trailing backslash", 1, 4, L"C:\\Controllers\\", L"M1", {}, L"", L"M1"},
        {"type 2", 1, 2, L"C:\\x.ctl", L"M1", {}, L"", std::nullopt},
        {"machine list: first entry", 2, 0, L"C:\\List\\first.ctl", L"M1", {}, L"first.ctl", L"M1"},
        {"machine list: name with S_FALSE", 2, 0, L"first.ctl", L"M1", {name_s_false}, L"first.ctl", std::nullopt},
        // A success that hands back no string is no name, and no controller.
        {"mill, null name and path", 1, 1, L"C:\\m.ctl", L"M1", {null_name, null_path}, L"", std::nullopt},
        {"turn, empty name", 1, 3, L"C:\\t.ctl", L"", {}, L"t.ctl", std::nullopt},
        {"machine list: null name and path", 2, 0, L"C:\\l.ctl", L"M1", {null_name, null_path}, L"", std::nullopt},
        {"machine list: empty name", 2, 0, L"C:\\l.ctl", L"", {}, L"l.ctl", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CamScenario scenario = Scenario();
        scenario.document_kind = c.kind;
        camsim::CamMachineData machine;
        machine.type = c.type;
        machine.controller_path = c.controller_path;
        machine.name = c.machine_name;
        camsim::CamMachineData second = machine;
        // The second machine differs in both names, so a reader that took the last entry, or any
        // but the first, would come out with second.ctl or M2.
        second.controller_path = L"C:\\second.ctl";
        second.name = L"M2";
        if (c.kind == 2)
            scenario.machine_list = {machine, second};
        else
            scenario.machine = machine;
        scenario.failures = c.failures;
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            ASSERT_TRUE(session.Document().has_value());
            // An unreadable controller and an empty one are the same to this check, as both end up
            // as an empty text. The machine name is held to more: has_value must tell a missing
            // name from one that was read.
            EXPECT_EQ(ReadControllerName(session.DocumentMachine()).value_or(L""), c.controller);
            const CamAnswer<std::wstring> name = GetMachineName(session.DocumentMachine());
            EXPECT_EQ(name.has_value(), c.machine.has_value());
            EXPECT_EQ(name.value_or(L"none"), c.machine.value_or(L"none"));
        });
    }
}

// The ids the bridge calls without asking by name are the type library's.
TEST_F(CamBridge, TheIdsCalledWithoutALookupAreTheTypeLibrarys) {
    // A call by number does not fail on a wrong number if another method has that id; it reaches
    // that method. So each constant is compared with the id that the library itself gives for the
    // name on that interface.
    ComPtr<ITypeLib> library;
    ASSERT_EQ(camsim::LoadCamTypeLib(library.put()), S_OK);
    const struct {
        const IID* iid;
        const wchar_t* name;
        DISPID id;
    } rows[] = {
        {&__uuidof(ITXApp4), L"GetStyleSheetNameAndPath", cam_dispid::kGetStyleSheetNameAndPath},
        {&__uuidof(TXDoc), L"CamCreateReferenceFileEntry", cam_dispid::kCamCreateReferenceFileEntry},
        {&__uuidof(TXDoc), L"IsPostingAllowed", cam_dispid::kIsPostingAllowed},
        {&__uuidof(ITXVRRefFileParams), L"CamRefFileSetOption", cam_dispid::kCamRefFileSetOption},
        {&__uuidof(ITXVRRefFileParams), L"CamRefFileSetText", cam_dispid::kCamRefFileSetText},
        {&__uuidof(ITXVRRefFileParams), L"CamRefFileSetPath", cam_dispid::kCamRefFileSetPath},
        {&__uuidof(ITXVRRefFileParams), L"CamRefFileSetFileTime", cam_dispid::kCamRefFileSetFileTime},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(Narrow(row.name));
        ComPtr<ITypeInfo> info;
        ASSERT_EQ(library->GetTypeInfoOfGuid(*row.iid, info.put()), S_OK);
        // GetIDsOfNames takes its names as non-const pointers although it only reads them, hence
        // the cast.
        LPOLESTR names[] = {const_cast<LPOLESTR>(row.name)};
        MEMBERID id = MEMBERID_NIL;
        ASSERT_EQ(info->GetIDsOfNames(names, 1, &id), S_OK);
        EXPECT_EQ(id, row.id);
    }
}

// An application made of separate dual-interface parts: its ITXApp dispatch knows ITXApp's
// methods alone, the newer method answers only through ITXApp4. In process, with one count.
class SplitDispatchApplication final : public ITXApp4 {
public:
    ULONG References() const noexcept { return references_; }

    // IDispatch and ITXApp lead to the inner object and IUnknown and ITXApp4 to the outer one. The
    // inner object forwards its own QueryInterface here, so either side gives the same IUnknown,
    // as COM's identity rule demands. The result is cleared before the match so that E_NOINTERFACE
    // leaves a null pointer.
    STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == __uuidof(ITXApp4))
            *out = static_cast<ITXApp4*>(this);
        else if (iid == __uuidof(ITXApp) || iid == IID_IDispatch)
            *out = static_cast<ITXApp*>(&older_);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++references_; }
    // Counts but never deletes: the object is a local variable of the test. The count starts at 1
    // for the test itself, so a caller that gives back what it took leaves it at 1.
    STDMETHODIMP_(ULONG) Release() noexcept override { return --references_; }
    STDMETHODIMP GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
    // Names cannot be looked up on this side, so the template can be had here only by its number,
    // through Invoke.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
        if (id != cam_dispid::kGetStyleSheetNameAndPath) return DISP_E_MEMBERNOTFOUND;
        // All three arguments have to be passed, though the third is ignored. Since they are
        // stored in reverse, the name is at index 2, the path at index 1 and the unused one at
        // index 0.
        if (!params || params->cArgs != 3) return DISP_E_BADPARAMCOUNT;
        // The arguments come last first.
        return GetStyleSheetNameAndPath(V_BSTRREF(&params->rgvarg[2]), V_BSTRREF(&params->rgvarg[1]), nullptr);
    }
    STDMETHODIMP CamGetActiveDocument(IDispatch**) noexcept override { return E_NOTIMPL; }
    STDMETHODIMP CamGetVersionText(BSTR*) noexcept override { return E_NOTIMPL; }
    // The strings are newly allocated and become the caller's to free. Neither pointer is tested
    // for null, so both must be given.
    STDMETHODIMP GetStyleSheetNameAndPath(BSTR* name, BSTR* path, VARIANT*) noexcept override {
        *name = ::SysAllocString(L"Split");
        *path = ::SysAllocString(L"C:\\Templates\\Split.xsl");
        return S_OK;
    }

private:
    struct Older final : ITXApp {
        explicit Older(SplitDispatchApplication& outer) noexcept : outer(outer) {}
        SplitDispatchApplication& outer;
        STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override { return outer.QueryInterface(iid, out); }
        STDMETHODIMP_(ULONG) AddRef() noexcept override { return outer.AddRef(); }
        STDMETHODIMP_(ULONG) Release() noexcept override { return outer.Release(); }
        STDMETHODIMP GetTypeInfoCount(UINT*) noexcept override { return E_NOTIMPL; }
        STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override { return E_NOTIMPL; }
        STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) noexcept override { return E_NOTIMPL; }
        // Refuses every id, also the one that the outer object answers. This refusal is what sends
        // the bridge to ask for ITXApp4.
        STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) noexcept override {
            return DISP_E_MEMBERNOTFOUND;
        }
        STDMETHODIMP CamGetActiveDocument(IDispatch**) noexcept override { return E_NOTIMPL; }
        STDMETHODIMP CamGetVersionText(BSTR*) noexcept override { return E_NOTIMPL; }
    };
    Older older_{*this};
    ULONG references_ = 1;
};

TEST_F(CamBridge, TheTemplateIsAskedThroughTheNewerInterfaceWhenTheApplicationsOwnDispatchLacksIt) {
    // Declared before the pointer that refers to it, so it is destroyed after it, even if an
    // assertion ends the test early. The pointer's release then still finds the object.
    SplitDispatchApplication application;
    ComPtr<ITXApp> as_older;
    ASSERT_EQ(application.QueryInterface(__uuidof(ITXApp), as_older.put_void()), S_OK);
    const CamAnswer<CamTemplate> named = AskTemplateUsingApi(as_older.get());
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->name, L"Split");
    EXPECT_EQ(named->path, L"C:\\Templates\\Split.xsl");
    // Given back before the count is read. What remains must be the starting 1, so a reference to
    // ITXApp4 that the bridge took and kept would show here.
    as_older.reset();
    EXPECT_EQ(application.References(), 1u);
}

TEST_F(CamBridge, TemplateFromTheCamApplication) {
    WithSession(Scenario(), [&](CamSession& session, camsim::CamSimRegistration&) {
        const CamAnswer<CamTemplate> named = AskTemplateUsingApi(session.application.get());
        ASSERT_TRUE(named.has_value());
        EXPECT_EQ(named->name, L"Standard");
        EXPECT_EQ(named->path, L"C:\\Templates\\Mill\\Standard.xsl");
        EXPECT_EQ(log_.Take(), (Lines{"Got GetStyleSheetNameAndPath API", "Successfully called GetStyleSheetNameAndPath API"}));
    });
    // The method is missing in both rounds, once with the newer interface present and once without
    // it. Either way the failure must be recognised as a missing member, since that is what allows
    // the registry to be asked instead.
    for (bool app4 : {false, true}) {
        CamScenario older = Scenario();
        older.has_app4 = app4;
        older.has_style_sheet_method = false;
        WithSession(older, [&](CamSession& session, camsim::CamSimRegistration&) {
            const CamAnswer<CamTemplate> named = AskTemplateUsingApi(session.application.get());
            EXPECT_FALSE(named.has_value());
            EXPECT_TRUE(IsMissingMember(named.failure())) << "the registry may know";
        });
    }
    // A success that hands back neither string is no answer, and no "no template" either: the
    // page says the template could not be read.
    {
        CamScenario scenario = Scenario();
        scenario.failures.push_back({L"GetStyleSheetNameAndPath", 0, CamFailureKind::NoObject});
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            const CamAnswer<CamTemplate> named = AskTemplateUsingApi(session.application.get());
            EXPECT_FALSE(named.has_value());
            // An S_OK inside a failed answer keeps this case apart from a missing method: the call
            // itself went well but brought nothing. Code that looks only at failure() would take
            // it for a success, so has_value has to be asked first.
            EXPECT_EQ(named.failure(), S_OK) << "the CAM has the method: the registry is not asked";
            EXPECT_EQ(log_.Take(),
                      (Lines{"Got GetStyleSheetNameAndPath API", "GetStyleSheetNameAndPath API gave no template name or path"}));
        });
    }
    // An empty name is an answer (the page shows "no template"), not a reason to ask the registry.
    {
        CamScenario scenario = Scenario();
        scenario.template_name.clear();
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            const CamAnswer<CamTemplate> named = AskTemplateUsingApi(session.application.get());
            ASSERT_TRUE(named.has_value());
            EXPECT_EQ(named->name, L"");
            EXPECT_EQ(log_.Take(),
                      (Lines{"Got GetStyleSheetNameAndPath API", "Successfully called GetStyleSheetNameAndPath API"}));
        });
    }
}

TEST_F(CamBridge, TemplateFromTheRegistryAndTheTemplateFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(env_.Temp()) / L"Sheets";
    fs::create_directories(root / L"Mill");
    fs::create_directories(root / L"Turn");
    // What the files contain does not matter, only their names and that they exist. The Turn
    // folder is left empty for the row in which no default can be found.
    std::ofstream(root / L"Mill" / L"Fine.xslt") << "x";
    std::ofstream(root / L"Mill" / L"Coarse.xsl") << "x";
    std::ofstream(root / L"Mill" / L"(xslt)Odd.xsl") << "x";
    const std::wstring folder = root.wstring() + L"\\";
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet", L"SaveStyleSheetTo", folder);

    // The marker \"(xslt)\" ends the name and selects the extension: \"Fine(xslt)old\" is cut to
    // \"Fine\" and becomes Fine.xslt. At the very start it would leave no name, so it is kept as
    // text and the file gets .xsl. When the file is missing and the folder has no default either,
    // the stored name is returned with .xsl all the same.
    struct Case {
        const char* name;
        long type;
        const wchar_t* stored;  // null: no value
        // Null where the folder's listing order decides: both Coarse.xsl and (xslt)Odd.xsl are
        // then accepted, but the path must still fit the name that was returned.
        const wchar_t* expected_name;
        std::wstring expected_path;
        bool defaulted;
    } cases[] = {
        {"marker at the end", 1, L"Fine(xslt)", L"Fine.xslt", folder + L"Mill\\Fine.xslt", false},
        {"text after the marker", 1, L"Fine(xslt)old", L"Fine.xslt", folder + L"Mill\\Fine.xslt", false},
        {"marker at the start", 1, L"(xslt)Odd", L"(xslt)Odd.xsl", folder + L"Mill\\(xslt)Odd.xsl", false},
        {"no marker", 1, L"Coarse", L"Coarse.xsl", folder + L"Mill\\Coarse.xsl", false},
        {"missing file: first *.xsl", 1, L"Gone", nullptr, {}, true},
        {"empty folder listing", 3, L"Gone", L"Gone.xsl", folder + L"Turn\\Gone.xsl", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wchar_t* value = c.type == 1 ? L"MillTemplateBeingUsed" : L"TurnTemplateBeingUsed";
        registry_.SetString(HKEY_CURRENT_USER, L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet", value, c.stored);
        CamScenario scenario = Scenario();
        scenario.machine.type = c.type;
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            // Set by hand because WithSession connects without reading a year. The registry lookup
            // goes by edition and release, so both have to be given.
            session.release = {&kQuarrowCam, 2026};
            const CamAnswer<CamTemplate> found = GetCurrentTemplateUsingRegsitry(session);
            ASSERT_TRUE(found.has_value());
            const std::wstring& name = found->name;
            const std::wstring& path = found->path;
            if (c.expected_name) {
                EXPECT_EQ(name, c.expected_name);
                EXPECT_EQ(path, c.expected_path);
            } else {
                EXPECT_TRUE(name == L"Coarse.xsl" || name == L"(xslt)Odd.xsl") << Narrow(name);
                EXPECT_EQ(path, folder + L"Mill\\" + name);
            }
            // Taken once into a copy, since Take empties the capture and three searches follow.
            // The lines are searched for and not compared as a whole, so further lines are allowed
            // here.
            const Lines log = log_.Take();
            EXPECT_NE(std::find(log.begin(), log.end(), "Template Name:" + Narrow(c.stored)), log.end());
            EXPECT_NE(std::find(log.begin(), log.end(), "Template Path:" + Narrow(folder) + (c.type == 1 ? "Mill\\" : "Turn\\")),
                      log.end());
            EXPECT_EQ(std::find(log.begin(), log.end(), "Selecting default template") != log.end(), c.defaulted);
        });
    }
}

TEST_F(CamBridge, TemplateForOtherMachineTypesAndEditions) {
    const wchar_t* quarrow = L"Software\\SolidWorks\\QUARROW CAM\\SetupSheet";
    registry_.SetString(HKEY_CURRENT_USER, quarrow, L"SaveStyleSheetTo", L"Q:\\S");
    // Every template value is set, so a type that read any of them would come out with a name.
    registry_.SetString(HKEY_CURRENT_USER, quarrow, L"MillTemplateBeingUsed", L"QM");
    registry_.SetString(HKEY_CURRENT_USER, quarrow, L"TurnTemplateBeingUsed", L"QT");
    registry_.SetString(HKEY_CURRENT_USER, quarrow, L"MillTurnTemplateBeingUsed", L"QMT");
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\Halvern\\Tornix\\SetupSheet", L"MillTemplateBeingUsed", L"Tx");
    registry_.SetString(HKEY_CURRENT_USER, L"Software\\Halvern\\Tornix\\Tornix 2025x64", L"SSTemplatePath", L"T:\\25\\");
    struct Case {
        long kind;
        long type;
        int branded, version;
        const wchar_t* path;
        const wchar_t* name;
        const char* value_read;  // null: no template value is read
    } cases[] = {
        {1, 2, 1, 2026, L"Q:\\S\\", L"", nullptr},  // no template value for type 2
        {1, 5, 1, 2026, L"Q:\\S\\", L"", nullptr},
        {1, 0, 1, 2026, L"Q:\\S\\", L"", nullptr},
        {1, 3, 1, 2026, L"Q:\\STurn\\QT.xsl", L"QT.xsl", "TurnTemplateBeingUsed"},
        {1, 4, 1, 2026, L"Q:\\SMillTurn\\QMT.xsl", L"QMT.xsl", "MillTurnTemplateBeingUsed"},
        {2, 3, 1, 2026, L"Q:\\SMill\\QM.xsl", L"QM.xsl", "MillTemplateBeingUsed"},  // a machine list is a mill
        {1, 1, 0, 2025, L"T:\\25\\Mill\\Tx.xsl", L"Tx.xsl", "MillTemplateBeingUsed"},
        {1, 1, 0, 2024, L"Mill\\Tx.xsl", L"Tx.xsl", "MillTemplateBeingUsed"},  // no key for that release: relative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " type " << c.type << " branded " << c.branded
                                        << " version " << c.version);
        CamScenario scenario = Scenario();
        scenario.document_kind = c.kind;
        scenario.machine.type = c.type;
        WithSession(scenario, [&](CamSession& session, camsim::CamSimRegistration&) {
            session.release = {c.branded ? &kQuarrowCam : &kTornix, c.version};
            const CamAnswer<CamTemplate> found = GetCurrentTemplateUsingRegsitry(session);
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(found->path, c.path);
            EXPECT_EQ(found->name, c.name);
            const Lines log = log_.Take();
            const Lines template_values{"MillTemplateBeingUsed", "TurnTemplateBeingUsed", "MillTurnTemplateBeingUsed"};
            for (const std::string& value : template_values) {
                // Whole lines are compared. A search for part of a line would find
                // TurnTemplateBeingUsed inside MillTurnTemplateBeingUsed and report a value that
                // was never read.
                const bool read = std::find(log.begin(), log.end(), value) != log.end();
                // Checked for all three values, so a row proves both that its own value was read
                // and that the other two were left alone. The null test comes first because the
                // rows without a template have no text to compare with.
                EXPECT_EQ(read, c.value_read && value == c.value_read) << value;
            }
        });
    }
    // Without a document there is no machine type to choose a template value by, so the answer has
    // no value at all. That differs from the types without a template above, which give a folder
    // and an empty name.
    CamScenario no_document = Scenario();
    no_document.has_active_document = false;
    WithSession(no_document, [&](CamSession& session, camsim::CamSimRegistration&) {
        session.release = {&kQuarrowCam, 2026};
        EXPECT_FALSE(GetCurrentTemplateUsingRegsitry(session).has_value());
    });
}

}  // namespace
}  // namespace vrp
