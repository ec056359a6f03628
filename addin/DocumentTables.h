#pragma once
// The add-in's table of open host documents and each document's table of model views: ordered
// maps from the host object (by address) to the add-in object that tracks it, holding one counted
// reference to each key and one to each value.
#include "com/ComPtr.h"
#include "HostApi.h"

#include <functional>
#include <map>

namespace vrp {

class CSwDocument;
class CDocView;

template <class Key, class Value>
class ReferenceTable {
    struct ByAddress {
        using is_transparent = void;
        static Key* Address(Key* key) noexcept { return key; }
        static Key* Address(const ComPtr<Key>& key) noexcept { return key.get(); }
        template <class A, class B>
        bool operator()(const A& a, const B& b) const noexcept {
            return std::less<Key*>()(Address(a), Address(b));
        }
    };
    using Map = std::map<ComPtr<Key>, ComPtr<Value>, ByAddress>;

public:
    using const_iterator = typename Map::const_iterator;

    bool Contains(Key* key) const { return map_.find(key) != map_.end(); }
    // Borrowed; null when the key is not in the table.
    Value* Find(Key* key) const {
        const auto found = map_.find(key);
        return found == map_.end() ? nullptr : found->second.get();
    }
    // Takes a reference to each; a key already in the table keeps its value.
    void Insert(Key* key, Value* value) {
        if (!Contains(key)) map_.emplace(ComPtr<Key>(key), ComPtr<Value>(value));
    }
    // Releases both references, after the entry has left the table (the release may destroy the
    // value, and the value may look at the table on its way out).
    bool Erase(Key* key) {
        const auto found = map_.find(key);
        if (found == map_.end()) return false;
        auto entry = map_.extract(found);
        return true;
    }

    size_t size() const noexcept { return map_.size(); }
    bool empty() const noexcept { return map_.empty(); }
    const_iterator begin() const noexcept { return map_.begin(); }
    const_iterator end() const noexcept { return map_.end(); }

private:
    Map map_;
};

using OpenDocumentTable = ReferenceTable<IHostModelDoc, CSwDocument>;
using ViewTable = ReferenceTable<IHostModelView, CDocView>;

}  // namespace vrp
