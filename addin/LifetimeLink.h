#pragma once
// The non-owning pointers that tracked objects keep to the object above them (a document to
// the add-in, a view to its document). A child can outlive its parent: the host still holds it
// when its sink could not be disconnected. Such a pointer reads as null once the parent is gone,
// instead of dangling.
#include <memory>

namespace vrp {

template <class T>
class LifetimeLink {
public:
    // Held by the parent for its whole life; the pointers handed out never own it.
    explicit LifetimeLink(T* parent) : self_(parent, [](T*) noexcept {}) {}
    LifetimeLink(const LifetimeLink&) = delete;
    LifetimeLink& operator=(const LifetimeLink&) = delete;

    std::weak_ptr<T> Weak() const noexcept { return self_; }

private:
    std::shared_ptr<T> self_;
};

// The parent, or null once it is gone.
template <class T>
T* Linked(const std::weak_ptr<T>& link) noexcept {
    return link.lock().get();
}

}  // namespace vrp
