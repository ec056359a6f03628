#pragma once
// Fixture for the add-in's code against TXCamSim.exe started by COM as a real local server: an
// apartment, the English texts, and the server's registration, which goes before the apartment.
#include "bridge/CamCallScope.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "support/ResourceLibraryScope.h"
#include "tests/cam/CamTestSupport.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vrp::camtest {

class CamServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        SetCurrentLanguageName(L"english");
    }
    void TearDown() override {
        registration_.reset();
        ::CoUninitialize();
    }

    // The scenario file goes into folder; a registration that fails fails the test.
    void Register(const test::ScratchFolder& folder, const std::string& scenario_text) {
        std::string error;
        registration_ = RegisterCamSimServer(folder, scenario_text, error);
        ASSERT_TRUE(registration_) << error;
        ASSERT_EQ(registration_->status(), S_OK);
    }

    std::unique_ptr<camsim::CamSimServerRegistration> registration_;
};

// A user quicker to be asked than the add-in's real patience, for one test only.
class ShortPatience {
public:
    explicit ShortPatience(DWORD milliseconds) : before_(CamCallScope::SetPatienceForTesting(milliseconds)) {}
    ~ShortPatience() { CamCallScope::SetPatienceForTesting(before_); }
    ShortPatience(const ShortPatience&) = delete;
    ShortPatience& operator=(const ShortPatience&) = delete;

private:
    DWORD before_;
};

}  // namespace vrp::camtest
