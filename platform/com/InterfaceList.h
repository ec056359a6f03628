#pragma once
// A list of COM interfaces as a type: what an implementing base (TypeLibDispatch<I>, for one)
// tells ComObject it answers for.
namespace vrp {

template <class... Interfaces>
struct InterfaceList {};

}  // namespace vrp
