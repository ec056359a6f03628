#pragma once
// The add-in connected to the host stand-in, with the host's events fired through its real
// connection points. Every test ends with every host object back to the host's own references,
// no host object released too often, and no object of the add-in left alive.
#include "addin/CSwDocument.h"
#include "addin/CVerranoPublisherAddin.h"
#include "sim/host/HostApplication.h"
#include "sim/host/HostDocument.h"
#include "sim/host/HostEventSourceBase.h"
#include "sim/host/HostModel.h"
#include "sim/host/HostView.h"
#include "tests/support/RefCount.h"
#include "tests/support/RegistrySandbox.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vrp::test {

class EventsTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (addin_ && connected_) Disconnect();
        addin_.reset();
        host_.ReleaseAddinCallbacks();
        EXPECT_THAT(host_.OutsideReferences(), ::testing::IsEmpty()) << "every host object must be released";
        EXPECT_THAT(host_.TakeOverReleases(), ::testing::IsEmpty());
        ExpectNoModuleLocks();
    }

    sim::HostDocument* Open(long type, const wchar_t* path, int views = 1) {
        return host_.AddDocument(sim::DocumentSetup::Saved(type, path, views));
    }
    void Connect() {
        addin_ = Make<CVerranoPublisherAddin>();
        VARIANT_BOOL connected = VARIANT_FALSE;
        ASSERT_EQ(addin_->ConnectToHost(host_.ConnectionDispatch(), 7, &connected), S_OK);
        ASSERT_EQ(connected, VARIANT_TRUE) << "whatever the sinks did";
        connected_ = true;
    }
    VARIANT_BOOL Disconnect() {
        VARIANT_BOOL disconnected = 0x5a5a;
        EXPECT_EQ(addin_->DisconnectFromHost(&disconnected), S_OK);
        connected_ = false;
        return disconnected;
    }

    // The add-in's object for a host document; null when it is not tracked.
    CSwDocument* Tracked(sim::HostDocument* document) const { return addin_->OpenDocuments().Find(document); }
    size_t TrackedCount() const { return addin_->OpenDocuments().size(); }

    // "doc:Bracket DHostPartDocEvents" for every sink the host has connected, in name order.
    std::vector<std::wstring> Sinks() const {
        std::vector<std::wstring> sinks;
        for (const auto& sink : host_.ConnectedSinks()) sinks.push_back(sink.source + L" " + sink.events);
        return sinks;
    }
    // The host lets go of every sink without being asked, as it does when it shuts down.
    void DropAllConnections() {
        for (const auto& sink : host_.ConnectedSinks())
            if (auto* source = dynamic_cast<sim::HostEventSourceBase*>(host_.Find(sink.source)))
                source->EventPoint()->DisconnectAll();
    }
    size_t Calls(const wchar_t* op) const { return host_.JournalOf(op).size(); }

    TestEnvironment env_;
    RegistrySandbox registry_;
    sim::HostModel host_;
    ComPtr<CVerranoPublisherAddin> addin_;
    bool connected_ = false;
};

}  // namespace vrp::test
