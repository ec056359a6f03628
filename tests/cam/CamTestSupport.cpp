/*
 * Reads back ZIP packages, makes IDispatch calls by name, and runs a simulated COM server under a
 * class id of its own. The ZIP side treats an archive as one byte string and cross-checks the
 * central directory against the local headers and the data. The COM side splits a call into a name
 * lookup and an invoke, with helpers that build the arguments. For the server, a caller registers
 * it, takes a set of running process ids, activates it, and then uses the difference between two
 * such sets to get a handle it can wait on.
 */
#include "CamTestSupport.h"

#include "com/ExcepInfo.h"
#include "sim/cam/CamScenario.h"
#include "sim/cam/CamSimProcesses.h"
#include "sim/cam/CamSimServerRegistration.h"
#include "tests/support/ScratchAddinFolder.h"
#include "tests/support/ScratchFolder.h"

#include <tlhelp32.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vrp::camtest {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFileBytes(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

namespace {

// Works bit by bit with the reflected polynomial. The factor 0u - (crc & 1) is all ones when the
// low bit is set and zero otherwise, so the polynomial is applied without a branch. Empty data
// gives 0.
std::uint32_t BitwiseCrc32(const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Little-endian read: the bytes 50 4B 05 06 give 0x06054b50. Nothing is bounds-checked here, so
// callers must first make sure that at + width lies inside the string.
std::uint32_t Get(const std::string& bytes, size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::vector<ZipMember> ReadZip(const std::string& archive, std::string& error) {
    std::vector<ZipMember> members;
    error.clear();
    // The comma expression sets error and then returns members. Later failures return the members
    // read so far, so a caller must look at error and not at whether the list is empty.
    if (archive.size() < 22) return error = "too short", members;
    const size_t end = archive.size() - 22;  // no archive comment
    if (Get(archive, end, 4) != 0x06054b50) return error = "no end of central directory", members;
    const std::uint32_t count = Get(archive, end + 10, 2);
    const std::uint32_t directory_size = Get(archive, end + 12, 4);
    size_t at = Get(archive, end + 16, 4);
    if (at + directory_size != end) return error = "central directory does not end at the end record", members;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (at + 46 > end || Get(archive, at, 4) != 0x02014b50) return error = "bad central header", members;
        const std::uint32_t method = Get(archive, at + 10, 2);
        const std::uint32_t crc = Get(archive, at + 16, 4);
        // Offset 20 holds the compressed size and offset 24 the uncompressed one. For method 0
        // they must be equal, which is checked below.
        const std::uint32_t size = Get(archive, at + 20, 4);
        const std::uint32_t stored = Get(archive, at + 24, 4);
        const std::uint32_t name_length = Get(archive, at + 28, 2);
        const std::uint32_t extra = Get(archive, at + 30, 2) + Get(archive, at + 32, 2);
        const size_t local = Get(archive, at + 42, 4);
        ZipMember member{archive.substr(at + 46, name_length), {}};
        at += 46 + name_length + extra;
        if (method != 0 || size != stored) return error = member.name + ": not stored", members;
        if (local + 30 > archive.size() || Get(archive, local, 4) != 0x04034b50)
            return error = member.name + ": bad local header", members;
        if (Get(archive, local + 14, 4) != crc || Get(archive, local + 22, 4) != size ||
            archive.substr(local + 30, Get(archive, local + 26, 2)) != member.name)
            return error = member.name + ": local header differs from central header", members;
        // The local header's own name and extra lengths are used, since its extra field may differ
        // in length from the central one.
        const size_t data = local + 30 + Get(archive, local + 26, 2) + Get(archive, local + 28, 2);
        if (data + size > archive.size()) return error = member.name + ": data runs past the end", members;
        member.data = archive.substr(data, size);
        if (BitwiseCrc32(member.data) != crc) return error = member.name + ": CRC mismatch", members;
        members.push_back(std::move(member));
    }
    return members;
}

HRESULT LookUp(IDispatch* object, const wchar_t* name, DISPID& id) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id);
}

HRESULT InvokeMethod(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result, SCODE* scode) {
    // The VARIANTs are copied bitwise, so strings and pointers still belong to the caller, and
    // nothing is cleared here.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
    UniqueExcepInfo exception;
    UINT arg_error = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, DISPATCH_METHOD, &params, result,
                                      exception.put(), &arg_error);
    if (scode) *scode = exception.scode();
    return hr;
}

VARIANT BstrArg(const wchar_t* text) {
    VARIANT value;
    ::VariantInit(&value);
    V_VT(&value) = VT_BSTR;
    V_BSTR(&value) = ::SysAllocString(text);
    return value;
}

// For example, VT_I4 becomes 0x4003. The target must outlive the call; clearing the VARIANT does
// not free it.
VARIANT ByRef(VARTYPE type, void* target) {
    VARIANT value;
    ::VariantInit(&value);
    V_VT(&value) = static_cast<VARTYPE>(type | VT_BYREF);
    V_BYREF(&value) = target;
    return value;
}

std::unique_ptr<camsim::CamSimServerRegistration> RegisterCamSimServer(const test::ScratchFolder& folder,
                                                                       const std::string& scenario_text,
                                                                       std::string& error) {
    CLSID clsid{};
    if (FAILED(::CoCreateGuid(&clsid))) {
        error = "no class id for the run";
        return nullptr;
    }
    // A GUID in braces takes 38 characters and a terminator, so 40 is enough.
    wchar_t clsid_text[40];
    ::StringFromGUID2(clsid, clsid_text, 40);
    const std::string clsid_ascii(clsid_text, clsid_text + std::wcslen(clsid_text));
    const std::wstring file = folder.WriteFile(
        L"scenario.txt", "class = " + clsid_ascii + "\nprogid QRCAM.TXApp = " + clsid_ascii + "\n" + scenario_text);
    camsim::CamScenario scenario;
    std::wstring reason;
    if (!camsim::LoadCamScenarioFile(file, scenario, reason)) {
        error.assign(reason.begin(), reason.end());
        return nullptr;
    }
    const std::wstring bin = test::ScratchAddinFolder::ProgramFolder();
    return std::make_unique<camsim::CamSimServerRegistration>(scenario, bin + L"TXCamSim.exe", file,
                                                              bin + L"CamApi.tlb");
}

std::set<DWORD> CamSimServersStartedHere() { return camsim::CamSimServersStartedHere(); }

// With before = {10} and {10, 24} running now, process 24 is opened. The before set must therefore
// be taken ahead of the activation.
UniqueHandle NewCamSimServer(const std::set<DWORD>& before) {
    std::set<DWORD> started = CamSimServersStartedHere();
    for (DWORD id : before) started.erase(id);
    if (started.size() != 1) return UniqueHandle();
    return UniqueHandle(::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *started.begin()));
}

// The wait has no time limit. An empty handle returns STILL_ACTIVE at once.
DWORD WaitForServerEnd(const UniqueHandle& server) {
    DWORD code = STILL_ACTIVE;
    if (server && ::WaitForSingleObject(server.get(), INFINITE) == WAIT_OBJECT_0) ::GetExitCodeProcess(server.get(), &code);
    return code;
}

}  // namespace vrp::camtest
