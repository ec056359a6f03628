// The CAM stand-in's objects in-process, made directly from a scenario (no registration): which
// interfaces and names each answers, the document model the add-in walks, failures injected by
// operation, the journal, and that every object is gone when the caller has let go.
#include "CamObjectsFixture.h"
#include "CamTestSupport.h"

#include "tests/support/JournalMatchers.h"
#include "tests/support/RefCount.h"

#include "CamApi.h"
#include "com/ComPtr.h"
#include "com/SehTranslator.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

namespace vrp::camtest {
namespace {

using camsim::CamFailure;
using camsim::CamFailureKind;
using camsim::CamMachineData;
using camsim::CamScenario;
using test::JournalIs;

// Each inner vector is one group and its values are the posting flags of that group's items: {{},
// {0, -1, 1}} gives an empty group and one of three items. Type 1 makes the machine a mill. Fields
// not set here keep the scenario's defaults, so a test can change them afterwards.
CamScenario MillWithGroups(std::vector<std::vector<VARIANT_BOOL>> groups) {
    CamScenario scenario;
    scenario.machine.type = 1;
    scenario.machine.controller_path = L"C:\\Controllers\\Mill\\Haas VF2.ctl";
    scenario.machine.name = L"VF2";
    // The groups come in by value, so their flags can be moved into the scenario without touching
    // anything of the caller's.
    for (auto& flags : groups) scenario.machine.groups.push_back({std::move(flags)});
    return scenario;
}

// Asks one object per row for one interface. The rows pin down how the scenario decides: the
// document kind picks the single-machine or the list facet, with kind 0 counted as single, and the
// machine type picks one of mill, turn and mill-turn. Type 2 gets none of these three but remains
// an ITXMachine.
TEST_F(CamObjects, EachObjectAnswersTheInterfacesOfItsKind) {
    struct Row {
        const char* what;
        long document_kind;
        long machine_type;
        bool has_app4;
        const IID* iid;
        int level;  // 0 application, 1 document, 2 machine
        bool answered;
    } rows[] = {
        {"application ITXApp", 1, 1, true, &__uuidof(ITXApp), 0, true},
        {"application ITXApp4", 1, 1, true, &__uuidof(ITXApp4), 0, true},
        {"older application ITXApp4", 1, 1, false, &__uuidof(ITXApp4), 0, false},
        {"application IDispatch", 1, 1, true, &IID_IDispatch, 0, true},
        {"application TXDoc", 1, 1, true, &__uuidof(TXDoc), 0, false},
        {"single-machine document", 1, 1, true, &__uuidof(ITXDocMachine), 1, true},
        {"single-machine document list facet", 1, 1, true, &__uuidof(ITXDocMachineList), 1, false},
        {"machine-list document", 2, 1, true, &__uuidof(ITXDocMachineList), 1, true},
        {"machine-list document single facet", 2, 1, true, &__uuidof(ITXDocMachine), 1, false},
        {"kind 0 is a single-machine document", 0, 1, true, &__uuidof(ITXDocMachine), 1, true},
        {"mill", 1, 1, true, &__uuidof(ITXMillMachine), 2, true},
        {"mill turn facet", 1, 1, true, &__uuidof(ITXTurnMachine), 2, false},
        {"turn", 1, 3, true, &__uuidof(ITXTurnMachine), 2, true},
        {"mill-turn", 1, 4, true, &__uuidof(ITXMillTurnMachine), 2, true},
        {"mill-turn mill facet", 1, 4, true, &__uuidof(ITXMillMachine), 2, false},
        {"type 2 mill facet", 1, 2, true, &__uuidof(ITXMillMachine), 2, false},
        {"type 2 turn facet", 1, 2, true, &__uuidof(ITXTurnMachine), 2, false},
        {"type 2 mill-turn facet", 1, 2, true, &__uuidof(ITXMillTurnMachine), 2, false},
        {"type 2 still a machine", 1, 2, true, &__uuidof(ITXMachine), 2, true},
    };
    for (const Row& row : rows) {
        CamScenario scenario;
        scenario.document_kind = row.document_kind;
        scenario.machine.type = row.machine_type;
        scenario.has_app4 = row.has_app4;
        ComPtr<ITXApp> app = App(scenario);
        ComPtr<IUnknown> object;
        if (row.level == 0) object = ComPtr<IUnknown>(app);
        ComPtr<TXDoc> document;
        // The assignment inside the conversion keeps the document in its own variable as well,
        // because a row of level 2 needs it on the next line to reach the machine.
        if (row.level >= 1) object = ComPtr<IUnknown>(document = Document(app));
        if (row.level == 2) object = ComPtr<IUnknown>(Machine(document));
        ASSERT_TRUE(object) << row.what;
        // A non-null marker, so that a refusal which leaves the pointer untouched differs from one
        // that clears it, as COM requires.
        void* out = reinterpret_cast<void*>(0xdeadbeef);
        // Called raw instead of through try_query, which would hide both the HRESULT and what
        // happens to the out pointer.
        const HRESULT hr = object->QueryInterface(*row.iid, &out);
        EXPECT_EQ(hr, row.answered ? S_OK : E_NOINTERFACE) << row.what;
        if (row.answered) {
            EXPECT_NE(out, nullptr) << row.what;
            // A successful query hands over a reference; kept, it would leave the object alive for
            // the check in the next App call or in TearDown.
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr) << row.what << ": the out pointer is cleared";
        }
    }
}

// Each optional method has its own switch in the scenario, and the template method also needs
// has_app4: without that it is unknown even though its switch is on. The older methods do not
// depend on the switches, as the rows with these turned off show.
TEST_F(CamObjects, GetIDsOfNamesKnowsOnlyTheOptionalMethodsTheScenarioHas) {
    struct Row {
        const char* what;
        bool has_app4, style_sheet, posting, publish_ref;
        bool on_document;
        const wchar_t* name;
        HRESULT expected;
        DISPID id;
    } rows[] = {
        {"template method present", true, true, true, true, false, L"GetStyleSheetNameAndPath", S_OK, 40},
        {"names ignore case", true, true, true, true, false, L"getstylesheetnameandpath", S_OK, 40},
        {"template method missing", true, false, true, true, false, L"GetStyleSheetNameAndPath", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {"no ITXApp4, no template method", false, true, true, true, false, L"GetStyleSheetNameAndPath", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {"older methods stay", false, false, false, false, false, L"CamGetVersionText", S_OK, 2},
        {"posting present", true, true, true, true, true, L"IsPostingAllowed", S_OK, 150},
        {"posting missing", true, true, false, true, true, L"IsPostingAllowed", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {"publish with files present", true, true, true, true, true, L"PublishVerranoFileRef", S_OK, 151},
        {"publish with files missing", true, true, true, false, true, L"PublishVerranoFileRef", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
        {"older publish stays", true, true, false, false, true, L"CamPublishVerranoFile", S_OK, 102},
        {"unknown name", true, true, true, true, true, L"NoSuchMethod", DISP_E_UNKNOWNNAME, DISPID_UNKNOWN},
    };
    for (const Row& row : rows) {
        CamScenario scenario;
        scenario.has_app4 = row.has_app4;
        scenario.has_style_sheet_method = row.style_sheet;
        scenario.has_is_posting_allowed = row.posting;
        scenario.has_publish_ref = row.publish_ref;
        ComPtr<ITXApp> app = App(scenario);
        // Rows about the application never fetch the document, so their journal stays empty; rows
        // about the document record one CamGetActiveDocument.
        ComPtr<IDispatch> target = row.on_document ? ComPtr<IDispatch>(Document(app)) : ComPtr<IDispatch>(app);
        ASSERT_TRUE(target) << row.what;
        // Neither a real id nor DISPID_UNKNOWN, so a lookup that fails without writing the id is
        // noticed.
        DISPID id = 12345;
        EXPECT_EQ(LookUp(target.get(), row.name, id), row.expected) << row.what;
        EXPECT_EQ(id, row.id) << row.what;
        // Picks the rows whose name must be unknown. For those that name a real optional method
        // the fixed id is tried directly; NoSuchMethod has none, and its 0 means that there is
        // nothing to invoke.
        if (row.expected == DISP_E_UNKNOWNNAME && row.id == DISPID_UNKNOWN) {
            // Nor can the id be invoked by someone who kept it from a newer release.
            const DISPID known = std::wstring(row.name) == L"GetStyleSheetNameAndPath" ? 40
                                 : std::wstring(row.name) == L"IsPostingAllowed"     ? 150
                                 : std::wstring(row.name) == L"PublishVerranoFileRef" ? 151
                                                                                      : 0;
            if (known) {
                EXPECT_EQ(InvokeMethod(target.get(), known, {}), DISP_E_MEMBERNOTFOUND) << row.what;
            }
        }
        // Lookups and refused invocations are not calls.
        EXPECT_THAT(test::OpsOf(Journal()), testing::Each(testing::Eq(L"CamGetActiveDocument"))) << row.what;
    }

    ComPtr<ITXApp> app = App({});
    // GetIDsOfNames takes an array of non-const strings, although it only reads them here.
    LPOLESTR name = const_cast<LPOLESTR>(L"CamGetVersionText");
    DISPID id = 0;
    // The first parameter of GetIDsOfNames is reserved and must be IID_NULL. The name is a known
    // one, so the interface id is the reason for the refusal.
    EXPECT_EQ(app->GetIDsOfNames(__uuidof(ITXApp), &name, 1, LOCALE_SYSTEM_DEFAULT, &id), DISP_E_UNKNOWNINTERFACE);
}

// Calls by fixed dispatch id: 2 for the version text, 40 for the template, 150 for the posting
// answer. Results come back in two ways, through the result variant and through by-reference
// arguments.
TEST_F(CamObjects, OptionalMethodsAnswerThroughInvokeWithTheScenarioValues) {
    CamScenario scenario;
    scenario.version_text = L"Tornix 2025 SP1";
    scenario.template_name = L"Mill Standard";
    scenario.template_path = L"C:\\Templates\\Mill\\Mill Standard.xslt";
    scenario.template_extra = L".xslt";
    scenario.posting_allowed = 1;  // not -1: carried through as given
    ComPtr<ITXApp> app = App(scenario);

    UniqueVariant version;
    ASSERT_EQ(InvokeMethod(app.get(), 2, {}, version.put()), S_OK);
    ASSERT_EQ(version.type(), VT_BSTR);
    EXPECT_EQ(ToWstring(V_BSTR(version.get())), L"Tornix 2025 SP1");

    // Outputs start as rubbish pointers, as a careless caller's might: the method has to overwrite
    // them without reading or freeing what was there.
    BSTR name = reinterpret_cast<BSTR>(0xdeadbeef), path = reinterpret_cast<BSTR>(0xdeadbeef);
    VARIANT details;
    ::VariantInit(&details);
    ASSERT_EQ(InvokeMethod(app.get(), 40, {ByRef(VT_BSTR, &name), ByRef(VT_BSTR, &path), ByRef(VT_VARIANT, &details)}),
              S_OK);
    // Ownership is taken only after the ASSERT above. If the call failed and left the markers in
    // place, the test would return there, before a UniqueBstr could try to free 0xdeadbeef.
    UniqueBstr owned_name(name), owned_path(path);
    // The variant is handed over bit by bit, so the string in it now belongs to owned_details, and
    // the plain details must not be cleared as well.
    UniqueVariant owned_details;
    *owned_details.put() = details;
    EXPECT_EQ(ToWstring(name), L"Mill Standard");
    EXPECT_EQ(ToWstring(path), L"C:\\Templates\\Mill\\Mill Standard.xslt");
    ASSERT_EQ(owned_details.type(), VT_BSTR);
    EXPECT_EQ(ToWstring(V_BSTR(owned_details.get())), L".xslt");

    ComPtr<TXDoc> document = Document(app);
    UniqueVariant posting;
    ASSERT_EQ(InvokeMethod(document.get(), 150, {}, posting.put()), S_OK);
    // The value must arrive as 1 and not be turned into VARIANT_TRUE, which is -1.
    EXPECT_EQ(V_BOOL(posting.get()), 1);

    EXPECT_THAT(Journal(), JournalIs({{L"CamGetVersionText", {}},
                                      {L"GetStyleSheetNameAndPath", {}},
                                      {L"CamGetActiveDocument", {}},
                                      {L"IsPostingAllowed", {}}}));
}

TEST_F(CamObjects, VersionTextsAndNoDocumentComeAsTheScenarioSays) {
    for (const wchar_t* text : {L"Tornix 2026", L" 2025", L"202", L"", L"QUARROW CAM 2025 SP1"}) {
        CamScenario scenario;
        scenario.version_text = text;
        ComPtr<ITXApp> app = App(scenario);
        UniqueBstr version;
        ASSERT_EQ(app->CamGetVersionText(version.put()), S_OK);
        EXPECT_EQ(ToWstring(version.get()), text);
    }

    CamScenario none;
    none.has_active_document = false;
    ComPtr<ITXApp> app = App(none);
    // No active document is a success with a null pointer, so a caller has to look at the pointer
    // and not just at the HRESULT. The marker proves that the null was written by the call.
    IDispatch* document = reinterpret_cast<IDispatch*>(0xdeadbeef);
    EXPECT_EQ(app->CamGetActiveDocument(&document), S_OK);
    EXPECT_EQ(document, nullptr);
}

// Walks from the document down to the posting flags, then compares the whole journal. A further
// call, or one moved to another place in this test, therefore also changes the list at its end.
TEST_F(CamObjects, ASingleMachineWalkSeesGroupsItemsAndFlagsAsGiven) {
    ComPtr<ITXApp> app = App(MillWithGroups({{}, {0, -1, 1}}));
    ComPtr<TXDoc> document = Document(app);
    ASSERT_TRUE(document);
    long kind = -1;
    ASSERT_EQ(document->CamGetDocumentKind(&kind), S_OK);
    EXPECT_EQ(kind, 1);
    ComPtr<ITXMachine> machine = Machine(document);
    ASSERT_TRUE(machine);
    long type = 0;
    ASSERT_EQ(machine->CamGetMachineType(&type), S_OK);
    EXPECT_EQ(type, 1);

    ComPtr<IDispatch> groups_dispatch;
    ASSERT_EQ(machine->CamGetMachineGroups(groups_dispatch.put()), S_OK);
    ComPtr<ITXList> groups = groups_dispatch.try_query<ITXList>();
    ASSERT_TRUE(groups);
    long count = 0;
    ASSERT_EQ(groups->CamListGetCount(&count), S_OK);
    EXPECT_EQ(count, 2);
    IDispatch* outside = reinterpret_cast<IDispatch*>(0xdeadbeef);
    // Indexes start at 0, so with two groups 2 is the first one past the end. The out pointer must
    // be cleared although the call fails.
    EXPECT_EQ(groups->CamListGetItem(2, &outside), E_INVALIDARG);
    EXPECT_EQ(outside, nullptr);
    EXPECT_EQ(groups->CamListGetItem(-1, &outside), E_INVALIDARG);

    std::vector<VARIANT_BOOL> flags;
    // The first group is empty and adds nothing, the second adds three flags, so the vector ends
    // as 0, -1, 1. An empty group still hands out an item list, with a count of 0.
    for (long g = 0; g < count; ++g) {
        ComPtr<ITXGroup> group = Item<ITXGroup>(groups_dispatch, g);
        ASSERT_TRUE(group);
        ComPtr<IDispatch> items_dispatch;
        ASSERT_EQ(group->CamGetGroupItems(items_dispatch.put()), S_OK);
        long items = 0;
        ASSERT_EQ(items_dispatch.try_query<ITXList>()->CamListGetCount(&items), S_OK);
        for (long i = 0; i < items; ++i) {
            ComPtr<ITXItem> item = Item<ITXItem>(items_dispatch, i);
            ASSERT_TRUE(item);
            // None of the flags in the scenario, so a getter that succeeded without writing would
            // show up in the comparison below.
            VARIANT_BOOL flag = 0x55;
            ASSERT_EQ(item->CamGetItemPostingFlag(&flag), S_OK);
            flags.push_back(flag);
        }
    }
    EXPECT_EQ(flags, (std::vector<VARIANT_BOOL>{0, -1, 1}));

    ComPtr<ITXMillMachine> mill = machine.try_query<ITXMillMachine>();
    ASSERT_TRUE(mill);
    UniqueBstr controller, name;
    ASSERT_EQ(mill->CamGetControllerPath(controller.put()), S_OK);
    ASSERT_EQ(mill->CamGetMachineName(name.put()), S_OK);
    EXPECT_EQ(ToWstring(controller.get()), L"C:\\Controllers\\Mill\\Haas VF2.ctl");
    EXPECT_EQ(ToWstring(name.get()), L"VF2");

    // The two refused indexes, 2 and -1, are recorded like successful calls, with the index as
    // argument. Queries for interfaces leave no entry, which is why nothing stands between the
    // last flag and the controller path.
    EXPECT_THAT(Journal(), JournalIs({
                               {L"CamGetActiveDocument", {}},
                               {L"CamGetDocumentKind", {}},
                               {L"CamGetDocumentMachine", {}},
                               {L"CamGetMachineType", {}},
                               {L"CamGetMachineGroups", {}},
                               {L"CamListGetCount", {}},
                               {L"CamListGetItem", {L"2"}},
                               {L"CamListGetItem", {L"-1"}},
                               {L"CamListGetItem", {L"0"}},
                               {L"CamGetGroupItems", {}},
                               {L"CamListGetCount", {}},
                               {L"CamListGetItem", {L"1"}},
                               {L"CamGetGroupItems", {}},
                               {L"CamListGetCount", {}},
                               {L"CamListGetItem", {L"0"}},
                               {L"CamGetItemPostingFlag", {}},
                               {L"CamListGetItem", {L"1"}},
                               {L"CamGetItemPostingFlag", {}},
                               {L"CamListGetItem", {L"2"}},
                               {L"CamGetItemPostingFlag", {}},
                               {L"CamGetControllerPath", {}},
                               {L"CamGetMachineName", {}},
                           }));
}

TEST_F(CamObjects, AMachineWithoutGroupListHandsBackNothing) {
    CamScenario scenario = MillWithGroups({{-1}});
    // The scenario still holds a group, but this switch wins over it: the call succeeds and hands
    // back null, which is not the same as an empty list.
    scenario.machine.has_group_list = false;
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<ITXMachine> machine = Machine(Document(app));
    ASSERT_TRUE(machine);
    IDispatch* groups = reinterpret_cast<IDispatch*>(0xdeadbeef);
    EXPECT_EQ(machine->CamGetMachineGroups(&groups), S_OK);
    EXPECT_EQ(groups, nullptr);
}

TEST_F(CamObjects, AMachineListDocumentHandsOutItsEntriesWithTheirGroups) {
    CamScenario scenario;
    scenario.document_kind = 2;
    // Cell A has two groups of one item each, Cell B has no group list at all. Each entry carries
    // its own controller and name.
    scenario.machine_list = {
        {0, L"C:\\Controllers\\Siemens 840D.ctl", L"Cell A", true, {{{0}}, {{-1}}}},
        {0, L"Fanuc.ctl", L"Cell B", false, {}},
    };
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<TXDoc> document = Document(app);
    ComPtr<ITXDocMachineList> facet = document.try_query<ITXDocMachineList>();
    ASSERT_TRUE(facet);
    ComPtr<IDispatch> list;
    ASSERT_EQ(facet->CamGetDocumentMachineList(list.put()), S_OK);
    long count = 0;
    ASSERT_EQ(list.try_query<ITXList>()->CamListGetCount(&count), S_OK);
    ASSERT_EQ(count, 2);

    struct Expected {
        const wchar_t* controller;
        const wchar_t* name;
        long groups;  // -1: no group list
    } expected[] = {{L"C:\\Controllers\\Siemens 840D.ctl", L"Cell A", 2}, {L"Fanuc.ctl", L"Cell B", -1}};
    for (long i = 0; i < count; ++i) {
        ComPtr<ITXMachineListEntry> entry = Item<ITXMachineListEntry>(list, i);
        ASSERT_TRUE(entry);
        EXPECT_FALSE(entry.try_query<ITXMachine>()) << "an entry is not a machine";
        UniqueBstr controller, name;
        ASSERT_EQ(entry->CamGetControllerPath(controller.put()), S_OK);
        ASSERT_EQ(entry->CamGetMachineName(name.put()), S_OK);
        EXPECT_EQ(ToWstring(controller.get()), expected[i].controller);
        EXPECT_EQ(ToWstring(name.get()), expected[i].name);
        // An entry shows its groups through a second interface, and it answers that even when it
        // has no group list; the absence appears only in the result of the call.
        ComPtr<ITXMachineListEntryGroups> groups_facet = entry.try_query<ITXMachineListEntryGroups>();
        ASSERT_TRUE(groups_facet);
        ComPtr<IDispatch> groups;
        ASSERT_EQ(groups_facet->CamGetMachineGroups(groups.put()), S_OK);
        // Stays -1 when no list comes back, which keeps a missing list apart from an empty one,
        // whose count would be 0.
        long group_count = -1;
        if (groups) {
            ASSERT_EQ(groups.try_query<ITXList>()->CamListGetCount(&group_count), S_OK);
        }
        EXPECT_EQ(group_count, expected[i].groups);
    }
}

// The number in a failure says which call of that operation it hits: 0 means each of them, 2 only
// the second. NoObject answers S_OK with a null pointer, while a success code such as S_FALSE
// still hands out the object.
TEST_F(CamObjects, FailuresHitTheOperationTheScenarioNames) {
    struct Row {
        const char* what;
        CamFailure failure;
        std::vector<HRESULT> results;  // of three CamListGetItem calls on a group list
        std::vector<bool> objects;     // whether each handed back an object
    } rows[] = {
        {"every call", {L"CamListGetItem", 0, CamFailureKind::Hresult, E_FAIL}, {E_FAIL, E_FAIL, E_FAIL}, {false, false, false}},
        {"first call only", {L"CamListGetItem", 1, CamFailureKind::Hresult, E_ACCESSDENIED}, {E_ACCESSDENIED, S_OK, S_OK}, {false, true, true}},
        {"second call succeeds without object", {L"CamListGetItem", 2, CamFailureKind::NoObject}, {S_OK, S_OK, S_OK}, {true, false, true}},
        {"another success code", {L"CamListGetItem", 3, CamFailureKind::Hresult, S_FALSE}, {S_OK, S_OK, S_FALSE}, {true, true, true}},
        {"another operation", {L"CamListGetCount", 0, CamFailureKind::Hresult, E_FAIL}, {S_OK, S_OK, S_OK}, {true, true, true}},
    };
    for (const Row& row : rows) {
        // Three groups make the indexes 0 to 2 valid, so an error or a missing object in the loop
        // below can come only from the failure set by the row.
        CamScenario scenario = MillWithGroups({{-1}, {0}, {}});
        scenario.failures = {row.failure};
        ComPtr<ITXApp> app = App(scenario);
        ComPtr<ITXMachine> machine = Machine(Document(app));
        ASSERT_TRUE(machine) << row.what;
        ComPtr<IDispatch> groups;
        ASSERT_EQ(machine->CamGetMachineGroups(groups.put()), S_OK) << row.what;
        ComPtr<ITXList> list = groups.try_query<ITXList>();
        for (long i = 0; i < 3; ++i) {
            ComPtr<IDispatch> group;
            EXPECT_EQ(list->CamListGetItem(i, group.put()), row.results[i]) << row.what << " call " << i + 1;
            EXPECT_EQ(static_cast<bool>(group), row.objects[i]) << row.what << " call " << i + 1;
        }
    }

    // A refused interface, and a failing call that leaves its outputs cleared.
    {
        // The braces end the life of this scenario's objects before the next App call, which
        // expects that none are left.
        CamScenario scenario = MillWithGroups({});
        // The machine is a mill and would normally answer this interface; the refusal is matched
        // by the interface's name.
        scenario.refused_interfaces = {L"ITXMillMachine"};
        ComPtr<ITXApp> app = App(scenario);
        ComPtr<ITXMachine> machine = Machine(Document(app));
        ASSERT_TRUE(machine);
        EXPECT_FALSE(machine.try_query<ITXMillMachine>());
    }
    CamScenario scenario = MillWithGroups({});
    scenario.failures = {{L"CamGetMachineName", 0, CamFailureKind::Hresult, E_UNEXPECTED}};
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<ITXMillMachine> mill = Machine(Document(app)).try_query<ITXMillMachine>();
    ASSERT_TRUE(mill);
    // A failing call must still set its output to null: a caller that frees the string in any case
    // would otherwise free a rubbish pointer.
    BSTR name = reinterpret_cast<BSTR>(0xdeadbeef);
    EXPECT_EQ(mill->CamGetMachineName(&name), E_UNEXPECTED);
    EXPECT_EQ(name, nullptr);
}

TEST_F(CamObjects, ReferenceCountsStayWithTheCallerAndNothingOutlivesIt) {
    ComPtr<ITXApp> app = App(MillWithGroups({{-1}}));
    test::ExpectRef(app, 1);
    ComPtr<TXDoc> document = Document(app);
    test::ExpectRef(document, 1);
    test::ExpectRef(app, 1);  // the application does not hold its document
    ComPtr<IDispatch> entry;
    ASSERT_EQ(document->CamCreateReferenceFileEntry(entry.put()), S_OK);
    test::ExpectRef(entry, 1);
    // Application, document and entry; the machine was never asked for and does not count.
    EXPECT_EQ(state_->LiveObjectCount(), 3u);
    test::ExpectNoModuleLocks();  // the stand-in is not the module
    // ElementsAre compares the order too, so the objects have to be listed as they stand here,
    // each with its kind and its one reference.
    EXPECT_THAT(state_->LiveObjects(), testing::ElementsAre(camsim::LiveObjectInfo{L"CamApplication", 1},
                                                            camsim::LiveObjectInfo{L"CamDocument", 1},
                                                            camsim::LiveObjectInfo{L"CamRefFileParams", 1}));
}

// The injected fault is an access violation, code 0xC0000005, that a caller sees as an
// SE_Exception. It is raised once through Invoke and once through the vtable, as both ways have to
// let it through instead of turning it into an HRESULT.
TEST_F(CamObjects, AnInjectedFaultReachesATranslatingCallerThroughInvoke) {
    CamScenario scenario;
    scenario.failures = {{L"IsPostingAllowed", 0, CamFailureKind::Fault}};
    ComPtr<ITXApp> app = App(scenario);
    ComPtr<TXDoc> document = Document(app);
    // Stays 0 unless the handler for the Invoke call runs, so the check after the guarded block
    // also proves that the exception arrived.
    std::uint32_t code = 0;
    FaultGuarded([&] {
        try {
            UniqueVariant answer;
            (void)InvokeMethod(document.get(), 150, {}, answer.put());
            // Reached only if the call returned, whatever its HRESULT, which would mean that the
            // fault was swallowed on the way.
            ADD_FAILURE() << "no fault";
        } catch (const SE_Exception& fault) {
            code = fault.code;
        }
        try {
            VARIANT_BOOL allowed = 0;
            (void)document->IsPostingAllowed(&allowed);
            ADD_FAILURE() << "no fault";
        } catch (const SE_Exception& fault) {
            EXPECT_EQ(fault.code, 0xC0000005u);
        }
    });
    EXPECT_EQ(code, 0xC0000005u);
    // Both faulting calls are in the journal, so a call is recorded before its fault is raised.
    EXPECT_THAT(Journal(), JournalIs({{L"CamGetActiveDocument", {}}, {L"IsPostingAllowed", {}}, {L"IsPostingAllowed", {}}}));
    // Neither fault may leave a reference to the document behind when the call is broken off.
    test::ExpectRef(document, 1);
}

}  // namespace
}  // namespace vrp::camtest
