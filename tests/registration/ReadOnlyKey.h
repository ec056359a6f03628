#pragma once
// While alive, a key (created when missing) lets everybody read it and nobody write to it or
// below it, as HKEY_LOCAL_MACHINE\SOFTWARE does for a user without administrator rights. Its own
// security comes back afterwards, so the sandbox can delete it.
#include "com/UniqueAny.h"

#include <windows.h>

#include <string>
#include <vector>

namespace vrp::test {

class ReadOnlyKey {
public:
    ReadOnlyKey(HKEY root, const std::wstring& path);
    ~ReadOnlyKey();
    ReadOnlyKey(const ReadOnlyKey&) = delete;
    ReadOnlyKey& operator=(const ReadOnlyKey&) = delete;

private:
    UniqueHkey key_;  // opened before the change: it keeps the right to change it back
    std::vector<BYTE> saved_;
};

}  // namespace vrp::test
