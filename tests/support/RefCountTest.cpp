// The reference-count probe and the module-lock check, on an object of our own COM layer.
#include "tests/support/RefCount.h"

#include "com/ComObject.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <span>

namespace vrp::test {
namespace {

// An object with nothing of its own but IPersist's one method; ComObject brings the reference
// counting that these tests probe.
class Counted final : public ComObject<Counted, IPersist> {
public:
    STDMETHODIMP GetClassID(CLSID* id) noexcept override {
        *id = CLSID_NULL;
        return S_OK;
    }
};

TEST(RefCount, ReadsTheCountWithoutChangingIt) {
    ComPtr<Counted> object = Make<Counted>();
    EXPECT_EQ(RefCount(object), 1u);
    EXPECT_EQ(RefCount(object), 1u);
    // The copy holds a reference of its own to the same object, so the count goes from 1 to 2
    // until second is cleared.
    ComPtr<Counted> second = object;
    EXPECT_EQ(RefCount(object.get()), 2u);
    ExpectRef(object, 2);
    second = nullptr;
    ExpectRef(object.get(), 1);
}

TEST(RefCount, ExpectRefFailsWithBothCounts) {
    ComPtr<Counted> object = Make<Counted>();
    EXPECT_NONFATAL_FAILURE(ExpectRef(object, 3), "reference count is 1, expected 3");
    // The cast gives the template a T to deduce, which a bare nullptr would not.
    EXPECT_NONFATAL_FAILURE(ExpectRef(static_cast<IUnknown*>(nullptr), 0), "no object");
    ExpectRef(object, 1);
}

TEST(RefCount, ModuleLocksCountLiveObjects) {
    // The count must start at zero, or the "1 module lock(s) left" expected below would not match.
    ExpectNoModuleLocks();
    {
        ComPtr<Counted> object = Make<Counted>();
        EXPECT_NONFATAL_FAILURE(ExpectNoModuleLocks(), "1 module lock(s) left");
    }
    ExpectNoModuleLocks();
}

}  // namespace
}  // namespace vrp::test
