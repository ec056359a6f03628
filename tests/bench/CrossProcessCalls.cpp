#include "tests/bench/CrossProcessCalls.h"

#include "com/ComObject.h"
#include "com/Strings.h"
#include "com/UniqueAny.h"

#include <objbase.h>
#include <objidl.h>
#include <servprov.h>

namespace vrp::bench {
namespace {

// {2F8C6A61-5B0E-4C6E-9F3B-7D3E21A4C0B5}: the extension id of the hook; nothing is sent under it.
constexpr GUID kHookExtension = {0x2f8c6a61, 0x5b0e, 0x4c6e, {0x9f, 0x3b, 0x7d, 0x3e, 0x21, 0xa4, 0xc0, 0xb5}};

// IRemUnknown, the interface COM itself calls to query and release remote objects.
constexpr IID kIRemUnknown = {0x00000131, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class CountingHook final : public ComObject<CountingHook, IChannelHook> {
public:
    // Called once for each outgoing call, while its buffer is made.
    void STDMETHODCALLTYPE ClientGetSize(REFGUID, REFIID iid, ULONG* size) noexcept override try {
        *size = 0;
        RemoteCall call;
        call.iid = iid;
        // Wine hands the hook the iid inside the call's SChannelHookCallInfo, which also
        // carries the method number; the size field tells that it is one.
        const auto* info = CONTAINING_RECORD(&iid, const SChannelHookCallInfo, iid);
        // On a size mismatch the method stays kUnknownMethod, and MethodName later prints it as a
        // question mark.
        if (info->cbSize == sizeof(SChannelHookCallInfo)) call.method = info->iMethod;
        CrossProcessCalls::Instance().Record(call);
    } catch (...) {
        // A call the census misses shows as a difference; the call itself goes on.
    }
    void STDMETHODCALLTYPE ClientFillBuffer(REFGUID, REFIID, ULONG* size, void*) noexcept override { *size = 0; }
    void STDMETHODCALLTYPE ClientNotify(REFGUID, REFIID, ULONG, void*, DWORD, HRESULT) noexcept override {}
    void STDMETHODCALLTYPE ServerNotify(REFGUID, REFIID, ULONG, void*, DWORD) noexcept override {}
    void STDMETHODCALLTYPE ServerGetSize(REFGUID, REFIID, HRESULT, ULONG* size) noexcept override { *size = 0; }
    void STDMETHODCALLTYPE ServerFillBuffer(REFGUID, REFIID, ULONG* size, void*, HRESULT) noexcept override {
        *size = 0;
    }

private:
    friend class ComObject<CountingHook, IChannelHook>;
    ~CountingHook() override = default;
};

// The method's name from the type library: the function whose vtable slot it is, looked for
// along the interface and its bases.
std::wstring MethodFromLibrary(ITypeLib* library, const IID& iid, ULONG method) {
    if (!library) return {};
    ComPtr<ITypeInfo> info;
    if (FAILED(library->GetTypeInfoOfGuid(iid, info.put()))) return {};
    TYPEATTR* attributes = nullptr;
    if (SUCCEEDED(info->GetTypeAttr(&attributes))) {
        // A dual interface is described twice, and a lookup by GUID can give the dispatch view.
        // Reference index -1 leads to its vtable view, whose functions and bases the slot search
        // below needs.
        const bool dual_dispatch = attributes->typekind == TKIND_DISPATCH && (attributes->wTypeFlags & TYPEFLAG_FDUAL);
        info->ReleaseTypeAttr(attributes);
        if (dual_dispatch) {
            HREFTYPE vtable_part = 0;
            ComPtr<ITypeInfo> interface_info;
            if (SUCCEEDED(info->GetRefTypeOfImplType(-1, &vtable_part)) &&
                SUCCEEDED(info->GetRefTypeInfo(vtable_part, interface_info.put())))
                info = interface_info;
        }
    }
    while (info) {
        if (FAILED(info->GetTypeAttr(&attributes))) return {};
        const WORD functions = attributes->cFuncs;
        const WORD bases = attributes->cImplTypes;
        info->ReleaseTypeAttr(attributes);
        for (UINT i = 0; i < functions; ++i) {
            FUNCDESC* function = nullptr;
            if (FAILED(info->GetFuncDesc(i, &function))) continue;
            // oVft is a byte offset, not an index: with 8-byte pointers, slot 7 is at offset 56.
            const bool here = function->oVft == static_cast<SHORT>(method * sizeof(void*));
            // The id is copied out because the descriptor must not be read after ReleaseFuncDesc.
            const MEMBERID id = function->memid;
            info->ReleaseFuncDesc(function);
            if (!here) continue;
            UniqueBstr name;
            if (SUCCEEDED(info->GetDocumentation(id, name.put(), nullptr, nullptr, nullptr)))
                return ToWstring(name.get());
        }
        // A vtable view lists only the functions its interface adds, so an inherited slot is found
        // by stepping to the base. The walk ends at an interface without one, and the result is
        // then empty.
        ComPtr<ITypeInfo> base;
        HREFTYPE base_type = 0;
        if (bases == 0 || FAILED(info->GetRefTypeOfImplType(0, &base_type)) ||
            FAILED(info->GetRefTypeInfo(base_type, base.put())))
            break;
        info = base;
    }
    return {};
}

std::wstring InterfaceName(const IID& iid, ITypeLib* library) {
    if (iid == kIRemUnknown) return L"IRemUnknown";
    if (iid == IID_IClassFactory) return L"IClassFactory";
    if (iid == IID_IDispatch) return L"IDispatch";
    if (iid == IID_IServiceProvider) return L"IServiceProvider";
    ComPtr<ITypeInfo> info;
    UniqueBstr name;
    if (library && SUCCEEDED(library->GetTypeInfoOfGuid(iid, info.put())) &&
        SUCCEEDED(info->GetDocumentation(MEMBERID_NIL, name.put(), nullptr, nullptr, nullptr)))
        return ToWstring(name.get());
    // An interface without a known name is shown as its GUID: 38 characters and the terminator,
    // which fit in 40.
    wchar_t text[40] = {};
    ::StringFromGUID2(iid, text, 40);
    return text;
}

std::wstring MethodName(const RemoteCall& call, ITypeLib* library) {
    if (call.method == RemoteCall::kUnknownMethod) return L"?";
    if (call.iid == kIRemUnknown) {
        static const wchar_t* const names[] = {L"RemQueryInterface", L"RemAddRef", L"RemRelease"};
        // Slots 0 to 2 belong to IUnknown, so an interface's own methods start at 3: slot 4 gives
        // names[1], RemAddRef.
        if (call.method >= 3 && call.method < 6) return names[call.method - 3];
    }
    if (call.iid == IID_IServiceProvider && call.method == 3) return L"QueryService";
    if (call.iid == IID_IClassFactory) {
        if (call.method == 3) return L"CreateInstance";
        if (call.method == 4) return L"LockServer";
    }
    static const wchar_t* const dispatch[] = {L"GetTypeInfoCount", L"GetTypeInfo", L"GetIDsOfNames", L"Invoke"};
    const std::wstring found = MethodFromLibrary(library, call.iid, call.method);
    if (!found.empty()) return found;
    // Reached only when the library had no name. Slot 5 becomes GetIDsOfNames, slot 9 becomes #9.
    if (call.method >= 3 && call.method < 7) return dispatch[call.method - 3];
    return L"#" + std::to_wstring(call.method);
}

}  // namespace

CrossProcessCalls& CrossProcessCalls::Instance() {
    // The object is never deleted, so a call sent while the process shuts down can still be
    // recorded. Calls made before the first use are not in the list.
    static CrossProcessCalls* const calls = [] {
        auto* made = new CrossProcessCalls;
        ComPtr<CountingHook> hook = Make<CountingHook>();
        // COM keeps its own reference for the life of the process.
        (void)::CoRegisterChannelHook(kHookExtension, static_cast<IChannelHook*>(hook.get()));
        return made;
    }();
    return *calls;
}

size_t CrossProcessCalls::Count() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

std::vector<RemoteCall> CrossProcessCalls::Since(size_t mark) const {
    std::lock_guard lock(mutex_);
    // Entries are only ever appended, so an earlier mark stays valid. With mark 12 and 15 calls,
    // the copy holds indexes 12 to 14; a mark equal to the size gives an empty vector.
    return mark < calls_.size() ? std::vector<RemoteCall>(calls_.begin() + static_cast<ptrdiff_t>(mark), calls_.end())
                                : std::vector<RemoteCall>();
}

void CrossProcessCalls::Record(const RemoteCall& call) {
    std::lock_guard lock(mutex_);
    // May throw when memory runs out; the hook catches that, since nothing may escape into COM.
    calls_.push_back(call);
}

std::wstring CallName(const RemoteCall& call, ITypeLib* library) {
    // PrintCensus splits the name at the first double colon, so the separator has to stay.
    return InterfaceName(call.iid, library) + L"::" + MethodName(call, library);
}

}  // namespace vrp::bench
