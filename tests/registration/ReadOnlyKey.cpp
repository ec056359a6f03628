/*
 * Makes a registry key read-only for as long as the object lives, by swapping its access list for
 * one that grants everyone read access, and puts the saved list back on destruction.
 */
#include "tests/registration/ReadOnlyKey.h"

#include <stdexcept>

namespace vrp::test {

ReadOnlyKey::ReadOnlyKey(HKEY root, const std::wstring& path) {
    // Access is checked when a key is opened, so this handle keeps its full rights and can still
    // restore the list later.
    if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key_.put(), nullptr) !=
        ERROR_SUCCESS)
        throw std::runtime_error("read-only key: cannot create it");
    // The first call, without a buffer, only reports the size needed.
    DWORD size = 0;
    ::RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, nullptr, &size);
    saved_.resize(size);
    if (size == 0 || ::RegGetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS)
        throw std::runtime_error("read-only key: cannot read its security");

    BYTE everyone[SECURITY_MAX_SID_SIZE];
    DWORD sid_size = sizeof everyone;
    if (!::CreateWellKnownSid(WinWorldSid, nullptr, everyone, &sid_size))
        throw std::runtime_error("read-only key: no SID for everyone");
    alignas(DWORD) BYTE acl_buffer[256];
    auto* acl = reinterpret_cast<ACL*>(acl_buffer);
    SECURITY_DESCRIPTOR descriptor;
    // This comes last because the destructor does not run after a throwing constructor.
    if (!::InitializeAcl(acl, sizeof acl_buffer, ACL_REVISION) ||
        !::AddAccessAllowedAce(acl, ACL_REVISION, KEY_READ, everyone) ||
        !::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !::SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        ::RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, &descriptor) != ERROR_SUCCESS)
        throw std::runtime_error("read-only key: cannot restrict it");
}

ReadOnlyKey::~ReadOnlyKey() {
    ::RegSetKeySecurity(key_.get(), DACL_SECURITY_INFORMATION, saved_.data());
}

}  // namespace vrp::test
