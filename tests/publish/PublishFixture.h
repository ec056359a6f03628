#pragma once
// The add-in connected to the host stand-in, with the CAM stand-in registered in this process:
// what the publish command and page tests share. Every test ends disconnected, and then every
// host and CAM object must be back where it was.
#include "addin/CVerranoPublisherAddin.h"
#include "resources/PageTable.h"
#include "sim/cam/CamSimRegistration.h"
#include "tests/cam/CamSimOnCamThread.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostPage.h"
#include "sim/host/HostPageControl.h"
#include "support/ResourceLibraryScope.h"
#include "tests/support/LogCapture.h"
#include "tests/support/RefCount.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vrp::test {

using page::IdOf;
using page::Role;

// The english library's text; the host stand-in reports english.
inline std::wstring Text(UINT id) {
    SetCurrentLanguageName(L"english");
    return LoadResourceString(id);
}

class PublishFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        host_.SetRevision(L"30.1.0");
        before_ = host_.OutsideReferences();
    }

    void TearDown() override {
        Disconnect();
        if (cam_) {
            EXPECT_EQ(cam_->LiveObjectCount(), 0u) << "every CAM object must be released";
        }
        cam_.reset();
        host_.ReleaseAddinCallbacks();
        EXPECT_EQ(host_.OutsideReferences(), before_) << "every host object must be released";
        ExpectNoModuleLocks();
        ::CoUninitialize();
    }

    // The active document of the host.
    sim::HostDocument* Open(const sim::DocumentSetup& setup) {
        sim::HostDocument* document = host_.AddDocument(setup);
        host_.SetActiveDocument(document);
        return document;
    }

    // The default CAM with its controller and template on disk: a CAM application packs only
    // what it can read.
    camsim::CamScenario PackableCamScenario() {
        camsim::CamScenario scenario = camsim::DefaultCamScenario();
        scenario.machine.controller_path = env_.Folder().WriteFile(L"Cam\\Fanuc 0i.ctl", "controller");
        scenario.template_path = env_.Folder().WriteFile(L"Cam\\Standard.xsl", "<xsl/>");
        return scenario;
    }

    void StartCam() { StartCam(PackableCamScenario()); }
    void StartCam(camsim::CamScenario scenario) {
        cam_.reset();
        cam_ = camtest::RegisterCamSimOnCamThread(std::move(scenario));
        ASSERT_EQ(cam_->status(), S_OK);
    }

    void Connect() {
        addin_ = Make<CVerranoPublisherAddin>();
        VARIANT_BOOL connected = VARIANT_FALSE;
        ASSERT_EQ(addin_->ConnectToHost(host_.ConnectionDispatch(), 7, &connected), S_OK);
        ASSERT_EQ(connected, VARIANT_TRUE);
    }

    void Disconnect() {
        if (!addin_) return;
        VARIANT_BOOL disconnected = VARIANT_FALSE;
        EXPECT_EQ(addin_->DisconnectFromHost(&disconnected), S_OK);
        addin_.reset();
        host_.ReleaseAddinCallbacks();
    }

    HRESULT Publish() { return addin_->UI_TB_PublishVerrano(); }

    CUserPropertyManagerPage* Owner() const { return addin_->PublishPage(); }
    sim::HostPage* Page() const { return host_.Page(); }
    sim::HostPageControl* Control(page::Role role) const { return host_.PageControl(page::IdOf(role)); }
    std::wstring OutputText() const { return Control(page::Role::OutputFile)->Text(); }
    std::wstring LabelText(page::Role role) const { return Control(role)->LabelText(); }

    // The journal from the first entry with this operation on, each entry's operation prefixed
    // with the object that received it ("control:5/HostSetControlLeft").
    JournalEntries JournalFrom(const std::wstring& op) const {
        JournalEntries entries;
        bool started = false;
        for (size_t i = 0; i < host_.Journal().size(); ++i) {
            const JournalEntry& entry = host_.Journal()[i];
            started = started || entry.op == op;
            if (started) entries.push_back({host_.JournalTarget(i) + L"/" + entry.op, entry.args});
        }
        return entries;
    }
    // The page's creation and what is built on it, without the connection's later calls.
    JournalEntries PageJournal() const {
        JournalEntries entries;
        bool started = false;
        for (size_t i = 0; i < host_.Journal().size(); ++i) {
            const JournalEntry& entry = host_.Journal()[i];
            const bool creation = !started && entry.op == L"HostCreatePropertyManagerPage";
            started = started || creation;
            if (creation || (started && host_.IsPageObjectCall(i)))
                entries.push_back({host_.JournalTarget(i) + L"/" + entry.op, entry.args});
        }
        return entries;
    }

    TestEnvironment env_;
    RegistrySandbox registry_;
    LogCapture log_{env_.AppData()};
    sim::HostModel host_;
    std::map<std::wstring, ULONG> before_;
    camtest::CamSimOnCamThread cam_;
    ComPtr<CVerranoPublisherAddin> addin_;
};

}  // namespace vrp::test
