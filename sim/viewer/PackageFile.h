#pragma once
// A package file opened read-only. Others may go on reading, writing or deleting it meanwhile:
// a viewer must never be the reason the publisher cannot replace a package.
#include "sim/viewer/ByteSource.h"

#include "com/UniqueAny.h"

#include <string>

namespace vrp::viewersim {

class PackageFile final : public ByteSource {
public:
    // false with a one-line reason ("<path>: <system message> (error <n>)") when the file cannot
    // be opened or its size read.
    bool Open(const std::wstring& path, std::wstring& error);

    std::uint64_t Size() const noexcept override { return size_; }
    bool ReadAt(std::uint64_t offset, std::size_t count, std::string& out) const override;

private:
    UniqueFileHandle file_;
    std::uint64_t size_ = 0;
};

// The system's text for an error code, on one line.
std::wstring SystemMessage(DWORD code);

}  // namespace vrp::viewersim
