#pragma once
// A host stand-in model that goes away with a sink still advised, or after a host object was
// released more often than it was referenced, fails the running test: linking the object library
// vrp_host_checks into a test program installs the reporter. A test that provokes such a problem
// on purpose collects it with a HostProblemCapture instead.
#include <string>
#include <vector>

namespace vrp::test {

class HostProblemCapture {
public:
    HostProblemCapture();
    ~HostProblemCapture();
    HostProblemCapture(const HostProblemCapture&) = delete;
    HostProblemCapture& operator=(const HostProblemCapture&) = delete;

    const std::vector<std::wstring>& Problems() const noexcept { return problems_; }

private:
    std::vector<std::wstring> problems_;
    HostProblemCapture* outer_;
};

}  // namespace vrp::test
