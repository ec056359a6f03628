#pragma once
// Reference-count probes in the manner of Wine's conformance tests: the count is read by an
// AddRef followed by a Release, so probing leaves it as it was.
#include "com/ComPtr.h"
#include "com/ModuleLock.h"

#include <gtest/gtest.h>

#include <source_location>

namespace vrp::test {

template <class T>
ULONG RefCount(T* object) {
    object->AddRef();
    return object->Release();
}

template <class T>
ULONG RefCount(const ComPtr<T>& object) {
    return RefCount(object.get());
}

// Fails the test, at the caller's line, unless object holds exactly expected references.
template <class T>
void ExpectRef(T* object, ULONG expected, std::source_location where = std::source_location::current()) {
    if (!object) {
        ADD_FAILURE_AT(where.file_name(), where.line()) << "no object to count the references of";
        return;
    }
    const ULONG actual = RefCount(object);
    if (actual != expected)
        ADD_FAILURE_AT(where.file_name(), where.line())
            << "reference count is " << actual << ", expected " << expected;
}

template <class T>
void ExpectRef(const ComPtr<T>& object, ULONG expected, std::source_location where = std::source_location::current()) {
    ExpectRef(object.get(), expected, where);
}

// Fails the test unless every object of the module is gone and no LockServer lock is held.
inline void ExpectNoModuleLocks(std::source_location where = std::source_location::current()) {
    if (const long count = ModuleLock::Count(); count != 0)
        ADD_FAILURE_AT(where.file_name(), where.line())
            << count << " module lock(s) left: live objects or LockServer locks";
}

}  // namespace vrp::test
