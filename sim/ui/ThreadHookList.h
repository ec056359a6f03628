#pragma once
// The objects of one thread that share one thread hook, oldest first. The hook is set with the
// first member and removed with the last, so the thread keeps nothing once nobody listens. One
// list per member type.
#include <windows.h>

#include "com/UniqueAny.h"

#include <algorithm>
#include <vector>

namespace vrp::sim {

template <class Member>
class ThreadHookList {
public:
    static void Join(Member* member, int hook_id, HOOKPROC hook) {
        if (!t_list) {
            t_list = new List;
            t_list->hook.reset(::SetWindowsHookExW(hook_id, hook, nullptr, ::GetCurrentThreadId()));
        }
        t_list->members.push_back(member);
    }

    static void Leave(Member* member) noexcept {
        if (!t_list) return;
        std::erase(t_list->members, member);
        if (t_list->members.empty()) {
            delete t_list;
            t_list = nullptr;
        }
    }

    static bool Hooked() noexcept { return t_list && t_list->hook; }

    // A copy, oldest first: a member may come or go while another hears of an event.
    static std::vector<Member*> Members() { return t_list ? t_list->members : std::vector<Member*>{}; }

    // The first member, oldest first, for which found(member) is true; no copy is made.
    template <class Found>
    static Member* Find(Found found) noexcept {
        if (!t_list) return nullptr;
        for (Member* member : t_list->members)
            if (found(*member)) return member;
        return nullptr;
    }

    // Whether a member taken from Members() is still here: one that left meanwhile is not called.
    static bool Present(const Member* member) noexcept {
        return t_list && std::find(t_list->members.begin(), t_list->members.end(), member) != t_list->members.end();
    }

private:
    struct List {
        std::vector<Member*> members;
        UniqueHhook hook;
    };
    static inline thread_local List* t_list = nullptr;
};

}  // namespace vrp::sim
