#pragma once
// The dialogs of a thread that a UI robot front end is serving, oldest first, each with what the
// front end keeps about it. The newest one decides who is served: while it is being built nobody
// is, and an older one is only once every newer one has gone or was hidden by its EndDialog.
#include <windows.h>

#include <list>

namespace vrp::sim {

template <class State>
class DialogStack {
public:
    struct Entry {
        HWND window = nullptr;
        DWORD created_at = 0;
        bool shown = false;  // has been visible
        State state{};
    };

    // The entry of window, made when it is new.
    Entry& Track(HWND window) {
        if (Entry* entry = Find(window)) return *entry;
        entries_.push_back(Entry{window, ::GetTickCount()});
        return entries_.back();
    }

    Entry* Find(HWND window) {
        for (Entry& entry : entries_)
            if (entry.window == window) return &entry;
        return nullptr;
    }

    void Forget(HWND window) {
        entries_.remove_if([window](const Entry& entry) { return entry.window == window; });
    }

    // The dialog to serve now, or null.
    Entry* Newest() {
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (!::IsWindow(it->window)) continue;
            if (!::IsWindowVisible(it->window)) {
                if (!it->shown && ::GetTickCount() - it->created_at < kShowTimeoutMilliseconds) return nullptr;
                continue;
            }
            it->shown = true;
            return &*it;
        }
        return nullptr;
    }

    // Oldest first; entries stay in place while dialogs come and go.
    std::list<Entry>& Entries() noexcept { return entries_; }

private:
    // A dialog made but not yet visible is still being built; past this it never will be.
    static constexpr DWORD kShowTimeoutMilliseconds = 3000;

    std::list<Entry> entries_;
};

}  // namespace vrp::sim
