/*
 * Routes problems reported by host models either into the innermost live HostProblemCapture or,
 * without one, into a failure of the running test.
 */
#include "tests/support/HostProblems.h"

#include "com/Strings.h"
#include "sim/host/HostModel.h"

#include <gtest/gtest.h>

namespace vrp::test {
namespace {

HostProblemCapture* g_capture = nullptr;
std::vector<std::wstring>* g_problems = nullptr;

void FailTheTest(const std::wstring& problem) {
    if (g_problems) {
        g_problems->push_back(problem);
        return;
    }
    ADD_FAILURE() << "host stand-in: " << ToUtf8(problem);
}

// Installed by being linked: every model of the program reports here.
const bool g_installed = (sim::HostModel::SetProblemReporter(FailTheTest), true);

}  // namespace

// Captures nest: each remembers the one before it and hands reporting back when destroyed, so they
// must end in reverse order of creation.
HostProblemCapture::HostProblemCapture() : outer_(g_capture) {
    g_capture = this;
    g_problems = &problems_;
}

HostProblemCapture::~HostProblemCapture() {
    g_capture = outer_;
    g_problems = outer_ ? &outer_->problems_ : nullptr;
}

}  // namespace vrp::test
