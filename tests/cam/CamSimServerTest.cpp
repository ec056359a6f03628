// TXCamSim.exe as a real local server: activation through the registry, calls carried across
// processes by the type-library marshaler, optional methods looked up in the server, and a fault
// in the server that comes back as a dead server instead of a hang.
//
// Each run points QRCAM.TXApp at a class id made for it: Wine 8's rpcss keeps the class objects
// of a process that died and would hand a fixed class id's stale entry to the next run.
#include "CamTestSupport.h"
#include "PublishCallJournal.h"

#include "sim/cam/CamClassIds.h"
#include "sim/cam/CamJournal.h"
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "tests/support/JournalMatchers.h"
#include "tests/support/ScratchFolder.h"

#include "CamApi.h"
#include "bridge/PublishCallArguments.h"
#include "com/ComPtr.h"
#include "com/Strings.h"
#include "com/ThisModule.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <objbase.h>
#include <tlhelp32.h>

#include <cwchar>
#include <memory>
#include <set>

namespace vrp::camtest {
namespace {

using camsim::GuidText;
using camsim::ReadCamJournalFile;
using test::JournalIs;

std::wstring BinFolder() {
    std::wstring path = ModulePath(nullptr);
    path.resize(path.find_last_of(L'\\') + 1);
    return path;
}

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += static_cast<char>(c);  // the texts here are ASCII
    return out;
}

std::wstring ReadDefault(const std::wstring& key_path) {
    wchar_t text[1024] = {};
    LONG size = sizeof text - sizeof(wchar_t);
    if (::RegQueryValueW(HKEY_CLASSES_ROOT, key_path.c_str(), text, &size) != ERROR_SUCCESS) return L"<missing>";
    return text;
}

class CamSimServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        ASSERT_EQ(::CoCreateGuid(&clsid_), S_OK);
        journal_ = folder_.PathOf(L"journal.txt");
    }
    void TearDown() override {
        registration_.reset();
        ::CoUninitialize();
    }

    // Registers TXCamSim.exe with the scenario text, this run's class behind QRCAM.TXApp and the
    // journal file.
    void Register(const std::string& scenario_text) {
        const std::string clsid = Narrow(GuidText(clsid_));
        scenario_file_ = folder_.WriteFile(L"scenario.txt", "class = " + clsid + "\nprogid QRCAM.TXApp = " + clsid +
                                                               "\n" + scenario_text + "journal = " + Narrow(journal_) +
                                                               "\n");
        camsim::CamScenario scenario;
        std::wstring error;
        ASSERT_TRUE(camsim::LoadCamScenarioFile(scenario_file_, scenario, error)) << Narrow(error);
        registration_ = std::make_unique<camsim::CamSimServerRegistration>(
            scenario, BinFolder() + L"TXCamSim.exe", scenario_file_, BinFolder() + L"CamApi.tlb");
        ASSERT_EQ(registration_->status(), S_OK);
    }

    // As the add-in connects: ProgID, then a local server only.
    ComPtr<ITXApp> Connect() {
        CLSID clsid{};
        EXPECT_EQ(::CLSIDFromProgID(camsim::kQrcamProgId, &clsid), S_OK);
        EXPECT_EQ(clsid, clsid_);
        ComPtr<ITXApp> app;
        EXPECT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp), app.put_void()), S_OK);
        return app;
    }

    static ComPtr<TXDoc> Document(const ComPtr<ITXApp>& app) {
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(app->CamGetActiveDocument(dispatch.put()), S_OK);
        return dispatch.try_query<TXDoc>();
    }

    // As Connect(), and the process of the server it started.
    ComPtr<ITXApp> ConnectToNewServer(UniqueHandle& server) {
        const std::set<DWORD> before = camtest::CamSimServersStartedHere();
        ComPtr<ITXApp> app = Connect();
        server = camtest::NewCamSimServer(before);
        EXPECT_TRUE(server) << "expected one new TXCamSim.exe started by this process";
        return app;
    }

    test::ScratchFolder folder_{L"vrp-camsrv"};
    CLSID clsid_{};
    std::wstring journal_;
    std::wstring scenario_file_;
    std::unique_ptr<camsim::CamSimServerRegistration> registration_;
};

TEST_F(CamSimServer, RegistrationWritesActivationAndMarshalingKeysAndRemovesItsOwn) {
    Register("");
    const std::wstring clsid_key = L"CLSID\\" + GuidText(clsid_);
    EXPECT_EQ(ReadDefault(clsid_key + L"\\LocalServer32"),
              L"\"" + BinFolder() + L"TXCamSim.exe\" /scenario \"" + scenario_file_ + L"\"");
    EXPECT_EQ(ReadDefault(L"QRCAM.TXApp\\CLSID"), GuidText(clsid_));
    EXPECT_EQ(ReadDefault(L"TORNIX.TXApp\\CLSID"), L"<missing>") << "left out by the scenario";

    // Every interface of the library is carried by the type-library marshaler.
    ComPtr<ITypeLib> library;
    ASSERT_EQ(::LoadTypeLibEx((BinFolder() + L"CamApi.tlb").c_str(), REGKIND_NONE, library.put()), S_OK);
    int interfaces = 0;
    for (UINT i = 0; i < library->GetTypeInfoCount(); ++i) {
        TYPEKIND kind;
        ASSERT_EQ(library->GetTypeInfoType(i, &kind), S_OK);
        if (kind != TKIND_DISPATCH && kind != TKIND_INTERFACE) continue;
        ComPtr<ITypeInfo> info;
        ASSERT_EQ(library->GetTypeInfo(i, info.put()), S_OK);
        TYPEATTR* attr = nullptr;
        ASSERT_EQ(info->GetTypeAttr(&attr), S_OK);
        const std::wstring key = L"Interface\\" + GuidText(attr->guid);
        info->ReleaseTypeAttr(attr);
        ++interfaces;
        EXPECT_EQ(ReadDefault(key + L"\\ProxyStubClsid32"), L"{00020424-0000-0000-C000-000000000046}") << Narrow(key);
        EXPECT_EQ(ReadDefault(key + L"\\TypeLib"), GuidText(LIBID_TXCamApi)) << Narrow(key);
    }
    EXPECT_EQ(interfaces, 16);

    registration_.reset();
    EXPECT_EQ(ReadDefault(clsid_key + L"\\LocalServer32"), L"<missing>");
    EXPECT_EQ(ReadDefault(L"QRCAM.TXApp\\CLSID"), L"<missing>");
}

TEST_F(CamSimServer, CallsCrossProcessesAndTheServerEndsWithItsLastObject) {
    // The server packs the controller it names, so it has to be there.
    const std::wstring controller = folder_.WriteFile(L"Okuma LB3000.ctl", "lathe controller");
    Register("version = \"Tornix 2025\"\n"
             "GetStyleSheetNameAndPath = no\n"
             "machine = 3\n"
             "controller = " + ToUtf8(controller) + "\n"
             "name = Lathe 2\n"
             "group = 0 -1\n");
    UniqueHandle server;
    ComPtr<ITXApp> app = ConnectToNewServer(server);
    ASSERT_TRUE(app);
    ASSERT_TRUE(server);
    EXPECT_TRUE(app.try_query<IClientSecurity>()) << "expected a proxy to another process";

    UniqueBstr version;
    ASSERT_EQ(app->CamGetVersionText(version.put()), S_OK);
    EXPECT_EQ(ToWstring(version.get()), L"Tornix 2025");

    // The server, not the proxy, decides which names exist.
    ComPtr<ITXApp4> app4;
    ASSERT_EQ(app.query(app4), S_OK);
    DISPID id = 0;
    EXPECT_EQ(LookUp(app4.get(), L"GetStyleSheetNameAndPath", id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);

    ComPtr<TXDoc> document = Document(app);
    ASSERT_TRUE(document);
    ComPtr<ITXDocMachine> single = document.try_query<ITXDocMachine>();
    ASSERT_TRUE(single);
    ComPtr<IDispatch> machine;
    ASSERT_EQ(single->CamGetDocumentMachine(machine.put()), S_OK);
    ComPtr<ITXTurnMachine> turn = machine.try_query<ITXTurnMachine>();
    ASSERT_TRUE(turn);
    EXPECT_FALSE(machine.try_query<ITXMillMachine>());
    UniqueBstr name;
    ASSERT_EQ(turn->CamGetMachineName(name.put()), S_OK);
    EXPECT_EQ(ToWstring(name.get()), L"Lathe 2");

    // IsPostingAllowed by name and id, as the add-in calls it.
    DISPID posting = 0;
    ASSERT_EQ(LookUp(document.get(), L"IsPostingAllowed", posting), S_OK);
    EXPECT_EQ(posting, 150);
    UniqueVariant answer;
    ASSERT_EQ(InvokeMethod(document.get(), posting, {}, answer.put()), S_OK);
    EXPECT_EQ(answer.type(), VT_BOOL);
    EXPECT_EQ(V_BOOL(answer.get()), VARIANT_TRUE);

    // PublishVerranoFileRef with an entry that travels to the client and back into the server.
    ComPtr<IDispatch> entry_dispatch;
    ASSERT_EQ(document->CamCreateReferenceFileEntry(entry_dispatch.put()), S_OK);
    ComPtr<ITXVRRefFileParams> entry = entry_dispatch.try_query<ITXVRRefFileParams>();
    ASSERT_TRUE(entry);
    const std::wstring reference = folder_.WriteFile(L"notes.txt", "setup notes");
    EXPECT_EQ(entry->CamRefFileSetOption(VARIANT_TRUE), S_OK);
    EXPECT_EQ(entry->CamRefFileSetText(MakeBstr(L"Notes").get()), S_OK);
    EXPECT_EQ(entry->CamRefFileSetPath(MakeBstr(reference).get()), S_OK);
    EXPECT_EQ(entry->CamRefFileSetFileTime(MakeBstr(L"2025-03-01 10:00:00").get()), S_OK);

    DISPID publish = 0;
    ASSERT_EQ(LookUp(document.get(), L"PublishVerranoFileRef", publish), S_OK);
    UniqueVariant files;
    V_VT(files.get()) = VT_ARRAY | VT_DISPATCH;
    V_ARRAY(files.get()) = ::SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    LONG index = 0;
    ASSERT_EQ(::SafeArrayPutElement(V_ARRAY(files.get()), &index, entry_dispatch.get()), S_OK);
    const std::wstring package = folder_.PathOf(L"part-Lathe 2.txvrpkg");
    UniqueBstr path = MakeBstr(package);
    const PublishOptions no_template{.include_template = false};
    PublishAnswer published{-7, 0x1234};
    const std::array<VARIANT, 7> arguments =
        PublishCallArguments(path.get(), no_template).PublishVerranoFileRefArguments(*files.get(), published);
    ASSERT_EQ(InvokeMethod(document.get(), publish, std::vector<VARIANT>(arguments.begin(), arguments.end())), S_OK);
    EXPECT_EQ(published.error_code, 0);
    EXPECT_EQ(published.succeeded, VARIANT_TRUE);
    std::string zip_error;
    const std::vector<ZipMember> members = ReadZip(ReadFileBytes(package), zip_error);
    EXPECT_EQ(zip_error, "");
    std::vector<std::string> names;
    for (const ZipMember& member : members) names.push_back(member.name);
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.xml", "controller/Okuma LB3000.ctl", "references/1/notes.txt"}));

    entry = nullptr;
    entry_dispatch = nullptr;
    files.reset();
    turn = nullptr;
    machine = nullptr;
    single = nullptr;
    document = nullptr;
    app4 = nullptr;
    app = nullptr;
    EXPECT_EQ(camtest::WaitForServerEnd(server), 0u) << "the server ends once its objects are released";
    EXPECT_THAT(ReadCamJournalFile(journal_),
                JournalIs({
                    {L"CreateInstance", {GuidText(clsid_)}},
                    {L"CamGetVersionText", {}},
                    {L"CamGetActiveDocument", {}},
                    {L"CamGetDocumentMachine", {}},
                    {L"CamGetMachineName", {}},
                    {L"IsPostingAllowed", {}},
                    {L"CamCreateReferenceFileEntry", {}},
                    {L"CamRefFileSetOption", {L"-1"}},
                    {L"CamRefFileSetText", {L"Notes"}},
                    {L"CamRefFileSetPath", {reference}},
                    {L"CamRefFileSetFileTime", {L"2025-03-01 10:00:00"}},
                    test::PublishVerranoFileRefEntry(package, no_template, L"[ref1]"),
                    {L"ServerExit", {L"0"}},
                }));
}

TEST_F(CamSimServer, AFaultInTheServerComesBackAsADeadServerAndTheNextConnectionStartsAfresh) {
    Register("fail CamGetMachineType = fault\n");
    UniqueHandle server;
    ComPtr<ITXApp> app = ConnectToNewServer(server);
    ASSERT_TRUE(app);
    ASSERT_TRUE(server);
    ComPtr<TXDoc> document = Document(app);
    ASSERT_TRUE(document);
    ComPtr<ITXDocMachine> single = document.try_query<ITXDocMachine>();
    ASSERT_TRUE(single);
    ComPtr<IDispatch> machine_dispatch;
    ASSERT_EQ(single->CamGetDocumentMachine(machine_dispatch.put()), S_OK);
    ComPtr<ITXMachine> machine = machine_dispatch.try_query<ITXMachine>();
    ASSERT_TRUE(machine);

    // The call comes back because the server died of the fault, not because a wait ran out.
    long type = 99;
    const HRESULT crashed = machine->CamGetMachineType(&type);
    EXPECT_EQ(camtest::WaitForServerEnd(server), static_cast<DWORD>(EXCEPTION_ACCESS_VIOLATION)) << "the server ends of the fault";
    EXPECT_TRUE(crashed == RPC_E_DISCONNECTED || crashed == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
                crashed == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED))
        << std::hex << crashed;
    long kind = 0;
    EXPECT_EQ(document->CamGetDocumentKind(&kind), HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE))
        << "the server process is gone";
    const JournalEntries journal = ReadCamJournalFile(journal_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back().op, L"CamGetMachineType") << "the crash leaves no ServerExit line";

    // Releasing proxies of a dead server returns, and the class can be activated again.
    machine = nullptr;
    machine_dispatch = nullptr;
    single = nullptr;
    document = nullptr;
    app = nullptr;
    ComPtr<ITXApp> again = Connect();
    ASSERT_TRUE(again);
    UniqueBstr version;
    EXPECT_EQ(again->CamGetVersionText(version.put()), S_OK);
    EXPECT_EQ(ToWstring(version.get()), L"Tornix 2026");
}

// A real CAM application does not go away under its client however long the client is quiet:
// the server ends after its idle time only when nobody holds anything of it.
TEST_F(CamSimServer, StaysPastItsIdleTimeWhileTheClientHoldsAnObjectAndEndsWhenLetGo) {
    Register("idle time = 1000\n");
    UniqueHandle server;
    ComPtr<ITXApp> app = ConnectToNewServer(server);
    ASSERT_TRUE(app);
    ASSERT_TRUE(server);

    // Three times its idle time without a call, with the server's once-a-second check in between.
    EXPECT_EQ(::WaitForSingleObject(server.get(), 3500), static_cast<DWORD>(WAIT_TIMEOUT)) << "the server left its client";
    UniqueBstr version;
    EXPECT_EQ(app->CamGetVersionText(version.put()), S_OK) << "the object it held still answers";

    app = nullptr;
    EXPECT_EQ(camtest::WaitForServerEnd(server), 0u);
    const JournalEntries journal = ReadCamJournalFile(journal_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), (JournalEntry{L"ServerExit", {L"0"}}));
}

// One whose client was turned away holds nothing for anybody: its idle time ends it.
// A creation call that gave no application leaves nothing to serve: its class objects are
// revoked and nothing is held, so the server ends long before its idle time (5 minutes here)
// and is not found running by a client that checks it let go of everything.
TEST_F(CamSimServer, EndsWhenItsCreationFailedAndItHoldsNothing) {
    Register("idle time = 300000\nfail CreateInstance = 0x80004005\n");
    const std::set<DWORD> before = camtest::CamSimServersStartedHere();
    CLSID clsid{};
    ASSERT_EQ(::CLSIDFromProgID(camsim::kQrcamProgId, &clsid), S_OK);
    ComPtr<ITXApp> app;
    EXPECT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(ITXApp), app.put_void()), E_FAIL);
    UniqueHandle server = camtest::NewCamSimServer(before);
    ASSERT_TRUE(server);
    ASSERT_EQ(::WaitForSingleObject(server.get(), 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    const JournalEntries journal = ReadCamJournalFile(journal_);
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(journal.back(), (JournalEntry{L"ServerExit", {L"0"}}));
}

}  // namespace
}  // namespace vrp::camtest
