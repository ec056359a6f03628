#pragma once
// Fixture for tests of the stand-in's objects made directly from a scenario: an apartment, the
// first steps of a walk, and the check that nothing of the stand-in outlives the test.
#include "sim/cam/CamApplication.h"
#include "sim/cam/CamSimState.h"

#include "CamApi.h"
#include "com/ComPtr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace vrp::camtest {

inline std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

class CamObjects : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
    void TearDown() override {
        // Every test has released what it held by now: nothing of the stand-in may be left.
        if (state_) {
            for (const auto& object : state_->LiveObjects())
                ADD_FAILURE() << "still alive: " << Narrow(object.kind) << " with " << object.references << " refs";
        }
        state_.reset();
        ::CoUninitialize();
    }

    // A new stand-in; whatever the previous one made must be gone by now.
    ComPtr<ITXApp> App(camsim::CamScenario scenario) {
        if (state_) {
            EXPECT_EQ(state_->LiveObjectCount(), 0u) << "objects of the previous scenario are still alive";
        }
        state_ = std::make_shared<camsim::CamSimState>(std::move(scenario), camsim::CamSimState::Mode::InProcess);
        ComPtr<camsim::CamApplication> app = Make<camsim::CamApplication>(state_);
        return ComPtr<ITXApp>(static_cast<ITXApp4*>(app.get()));
    }

    static ComPtr<TXDoc> Document(const ComPtr<ITXApp>& app) {
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(app->CamGetActiveDocument(dispatch.put()), S_OK);
        return dispatch.try_query<TXDoc>();
    }

    static ComPtr<ITXMachine> Machine(const ComPtr<TXDoc>& document) {
        ComPtr<ITXDocMachine> single = document.try_query<ITXDocMachine>();
        if (!single) return {};
        ComPtr<IDispatch> dispatch;
        EXPECT_EQ(single->CamGetDocumentMachine(dispatch.put()), S_OK);
        return dispatch.try_query<ITXMachine>();
    }

    template <class I>
    static ComPtr<I> Item(const ComPtr<IDispatch>& list_dispatch, long index) {
        ComPtr<ITXList> list = list_dispatch.try_query<ITXList>();
        if (!list) return {};
        ComPtr<IDispatch> item;
        if (FAILED(list->CamListGetItem(index, item.put()))) return {};
        return item.try_query<I>();
    }

    JournalEntries Journal() const { return state_->journal().Entries(); }

    std::shared_ptr<camsim::CamSimState> state_;
};

}  // namespace vrp::camtest
