// The host's type library, loaded once per process and its type information shared by every
// sink: kept whatever becomes of its registration, handed to every thread alike, and loaded anew
// only after the module let go of it. Each test registers the library under a major version of
// its own, which nobody else uses, and takes the registration back.
#include "com/GuidText.h"
#include "com/SharedTypeInfo.h"
#include "sim/host/HostTypeLibrary.h"
#include "tests/events/EventsFixture.h"

#include "HostApi.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <thread>
#include <vector>

namespace vrp::test {
namespace {

using sim::HostDocument;
const std::vector<HRESULT> kAnsweredOk{S_OK};

// HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<major in hex>.0, as the stand-in registers it.
class HostLibraryRegistration {
public:
    explicit HostLibraryRegistration(unsigned major) : major_(major) {
        wchar_t version[16];
        std::swprintf(version, 16, L"%x.0", major);
        key_ = L"TypeLib\\" + GuidText(LIBID_VerranoHostApi) + L"\\" + version;
        Remove();
    }
    ~HostLibraryRegistration() {
        Remove();
        ReleaseSharedTypeInfo();
    }
    HostLibraryRegistration(const HostLibraryRegistration&) = delete;
    HostLibraryRegistration& operator=(const HostLibraryRegistration&) = delete;

    HRESULT Add() const { return sim::RegisterHostTypeLibrary(major_); }
    void Remove() const { ::RegDeleteTreeW(HKEY_CLASSES_ROOT, key_.c_str()); }

private:
    unsigned major_;
    std::wstring key_;
};

HRESULT AskForApplicationEvents(WORD major, ComPtr<ITypeInfo>& info) {
    return GetSharedTypeInfo(LIBID_VerranoHostApi, major, 0, DIID_DHostAppEvents, info.put());
}

TEST(SharedTypeInfo, IsLoadedOnceForEveryThreadAndLoadedAgainOnlyAfterItWasLetGo) {
    constexpr WORD kMajor = 91;
    HostLibraryRegistration registration(kMajor);
    ComPtr<ITypeInfo> info;
    EXPECT_TRUE(FAILED(AskForApplicationEvents(kMajor, info))) << "not registered yet";
    ASSERT_EQ(registration.Add(), S_OK);
    ASSERT_EQ(AskForApplicationEvents(kMajor, info), S_OK) << "a failed load is not kept";
    ASSERT_TRUE(info);

    std::vector<ITypeInfo*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (ITypeInfo*& slot : seen)
        threads.emplace_back([&slot] {
            ComPtr<ITypeInfo> shared;
            if (SUCCEEDED(AskForApplicationEvents(kMajor, shared))) slot = shared.get();
        });
    for (std::thread& thread : threads) thread.join();
    for (ITypeInfo* shared : seen) EXPECT_EQ(shared, info.get());

    // Once loaded the library is not looked up again: without its registration it still hands
    // out the same information, and that of its other interfaces.
    registration.Remove();
    ComPtr<ITypeInfo> again;
    ASSERT_EQ(AskForApplicationEvents(kMajor, again), S_OK);
    EXPECT_EQ(again.get(), info.get());
    ComPtr<ITypeInfo> part;
    EXPECT_EQ(GetSharedTypeInfo(LIBID_VerranoHostApi, kMajor, 0, DIID_DHostPartDocEvents, part.put()), S_OK);
    EXPECT_TRUE(part);

    ReleaseSharedTypeInfo();
    EXPECT_TRUE(FAILED(AskForApplicationEvents(kMajor, again))) << "let go of, it is looked up again";
    TYPEATTR* attr = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attr), S_OK) << "a reference of the caller's stays valid";
    EXPECT_EQ(attr->guid, DIID_DHostAppEvents);
    info->ReleaseTypeAttr(attr);
}

// A document made new after the application's first event reads its own events without the
// registry: its sink takes its information from the library the application's sink loaded.
TEST_F(EventsTest, ANewDocumentsSinkReadsItsEventsWithTheTypeInformationLoadedBefore) {
    constexpr unsigned kMajor = 92;
    HostLibraryRegistration registration(kMajor);
    host_.SetRevision(L"92.0");
    ASSERT_EQ(host_.TypeLibraryRegistration(), S_OK);
    Connect();
    HostDocument* first = Open(2, L"C:\\Jobs\\First.SLDASM");
    host_.SetActiveDocument(first);
    EXPECT_EQ(host_.FireApplicationEvent(22, {first->AsDispatch()}), kAnsweredOk);
    ASSERT_NE(Tracked(first), nullptr);

    registration.Remove();
    HostDocument* assembly = Open(2, L"C:\\Jobs\\Assem1.SLDASM");
    host_.SetActiveDocument(assembly);
    EXPECT_EQ(host_.FireApplicationEvent(22, {assembly->AsDispatch()}), kAnsweredOk);
    ASSERT_NE(Tracked(assembly), nullptr);
    HostDocument* sheet = Open(3, L"C:\\Jobs\\Sheet.SLDDRW");
    EXPECT_EQ(host_.FireDocumentEvent(assembly, 22, {sheet->AsDispatch(), 0, 3}), kAnsweredOk);
    EXPECT_NE(Tracked(sheet), nullptr) << "the assembly's sink read the reference event";
}

}  // namespace
}  // namespace vrp::test
