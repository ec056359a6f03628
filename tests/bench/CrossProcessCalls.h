#pragma once
// Every COM call this process sends to another process, in order, as its channel sees it: the
// interface and the method number. A channel hook (CoRegisterChannelHook) that puts nothing on
// the wire counts them, so interface queries and releases, which no server journals, show too.
#include <windows.h>
#include <oaidl.h>

#include <mutex>
#include <string>
#include <vector>

namespace vrp::bench {

struct RemoteCall {
    IID iid{};
    ULONG method = kUnknownMethod;  // vtable index
    static constexpr ULONG kUnknownMethod = ~0u;
};

class CrossProcessCalls {
public:
    // Installs the hook on first use; it stays for the life of the process.
    static CrossProcessCalls& Instance();

    size_t Count() const;
    std::vector<RemoteCall> Since(size_t mark) const;
    void Record(const RemoteCall& call);

private:
    CrossProcessCalls() = default;
    mutable std::mutex mutex_;
    std::vector<RemoteCall> calls_;
};

// "IRemUnknown::RemQueryInterface", "TXDoc::CamGetDocumentKind", ...: names from the system's
// interfaces and from the type library given (may be null).
std::wstring CallName(const RemoteCall& call, ITypeLib* library);

}  // namespace vrp::bench
