#include "SharedTypeInfo.h"

#include "ComPtr.h"

#include <oleauto.h>

#include <cstring>
#include <map>
#include <mutex>
#include <tuple>

namespace vrp {
namespace {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const noexcept { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct Key {
    GUID library;
    WORD major;
    WORD minor;

    bool operator<(const Key& other) const noexcept {
        const GuidLess less;
        if (less(library, other.library)) return true;
        if (less(other.library, library)) return false;
        return std::tie(major, minor) < std::tie(other.major, other.minor);
    }
};

// The loaded libraries by version; each interface's information comes out of its library,
// which holds it in memory.
class Store {
public:
    HRESULT Get(const Key& key, REFIID iid, ITypeInfo** out) {
        const std::lock_guard lock(mutex_);
        auto found = libraries_.find(key);
        if (found == libraries_.end()) {
            ComPtr<ITypeLib> library;
            const HRESULT hr = ::LoadRegTypeLib(key.library, key.major, key.minor, LOCALE_NEUTRAL, library.put());
            if (FAILED(hr)) return hr;
            if (!library) return TYPE_E_LIBNOTREGISTERED;
            found = libraries_.emplace(key, std::move(library)).first;
        }
        const HRESULT hr = found->second->GetTypeInfoOfGuid(iid, out);
        if (SUCCEEDED(hr) && !*out) return TYPE_E_ELEMENTNOTFOUND;
        return hr;
    }

    // Released outside the lock: a release may run the library's own teardown.
    void Clear() {
        std::map<Key, ComPtr<ITypeLib>> released;
        {
            const std::lock_guard lock(mutex_);
            released.swap(libraries_);
        }
    }

private:
    std::mutex mutex_;
    std::map<Key, ComPtr<ITypeLib>> libraries_;
};

// Never destroyed: at process exit the type libraries may be gone before this module's static
// objects, and the process takes the memory back anyway. The module clears it when it unloads.
Store& TheStore() {
    static Store* const store = new Store;
    return *store;
}

}  // namespace

HRESULT GetSharedTypeInfo(REFGUID library, WORD major, WORD minor, REFIID iid, ITypeInfo** out) noexcept try {
    if (!out) return E_POINTER;
    *out = nullptr;
    return TheStore().Get(Key{library, major, minor}, iid, out);
} catch (...) {
    return E_OUTOFMEMORY;
}

void ReleaseSharedTypeInfo() noexcept try {
    TheStore().Clear();
} catch (...) {
    // Only the lock can throw: what it guards stays kept, and is still valid.
}

}  // namespace vrp
