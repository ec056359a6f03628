/*
 * Turns results, error codes, a module's version resource and the exception in flight into text,
 * and sends finished detail lines to LogMessage. Both result loggers take the same path: the code
 * becomes text, WithOutcome adds the optional tail, and LogDetail puts the mark in front and
 * writes. The logging functions catch whatever is thrown while the line is built, so a failed
 * allocation costs that line and does not reach the caller; the functions that return text can
 * throw. The lookup tables are constant, so calls need no order, but CurrentExceptionText has to
 * run inside a catch handler.
 */
#include "support/DiagnosticLogDetails.h"

#include "support/DiagnosticLog.h"
#include "com/SehTranslator.h"

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <exception>
#include <new>

namespace vrp {
namespace {

struct NamedResult {
    HRESULT hr;
    const wchar_t* name;
};

// The results the host, the CAM application and COM itself give in practice: support reads the
// name, not the number. Any other result is logged as its number alone.
constexpr NamedResult kNamedResults[] = {
    {S_OK, L"S_OK"},
    {S_FALSE, L"S_FALSE"},
    {E_FAIL, L"E_FAIL"},
    {E_POINTER, L"E_POINTER"},
    {E_NOINTERFACE, L"E_NOINTERFACE"},
    {E_OUTOFMEMORY, L"E_OUTOFMEMORY"},
    {E_INVALIDARG, L"E_INVALIDARG"},
    {E_UNEXPECTED, L"E_UNEXPECTED"},
    {E_NOTIMPL, L"E_NOTIMPL"},
    {E_ACCESSDENIED, L"E_ACCESSDENIED"},
    {REGDB_E_CLASSNOTREG, L"REGDB_E_CLASSNOTREG"},
    {CO_E_CLASSSTRING, L"CO_E_CLASSSTRING"},
    {CO_E_SERVER_EXEC_FAILURE, L"CO_E_SERVER_EXEC_FAILURE"},
    {CO_E_APPNOTFOUND, L"CO_E_APPNOTFOUND"},
    {CLASS_E_CLASSNOTAVAILABLE, L"CLASS_E_CLASSNOTAVAILABLE"},
    {DISP_E_EXCEPTION, L"DISP_E_EXCEPTION"},
    {DISP_E_MEMBERNOTFOUND, L"DISP_E_MEMBERNOTFOUND"},
    {DISP_E_UNKNOWNNAME, L"DISP_E_UNKNOWNNAME"},
    {DISP_E_TYPEMISMATCH, L"DISP_E_TYPEMISMATCH"},
    {DISP_E_BADPARAMCOUNT, L"DISP_E_BADPARAMCOUNT"},
    {RPC_E_DISCONNECTED, L"RPC_E_DISCONNECTED"},
    {RPC_E_SERVERFAULT, L"RPC_E_SERVERFAULT"},
    {RPC_E_CALL_CANCELED, L"RPC_E_CALL_CANCELED"},
    {RPC_E_CALL_REJECTED, L"RPC_E_CALL_REJECTED"},
    {RPC_E_SERVERCALL_RETRYLATER, L"RPC_E_SERVERCALL_RETRYLATER"},
    {HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE), L"RPC_S_SERVER_UNAVAILABLE"},
    {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED), L"RPC_S_CALL_FAILED"},
    {HRESULT_FROM_WIN32(RPC_S_CALL_FAILED_DNE), L"RPC_S_CALL_FAILED_DNE"},
};

struct NamedError {
    DWORD code;
    const wchar_t* name;
};

// The errors the registry calls give in practice.
constexpr NamedError kNamedErrors[] = {
    {ERROR_SUCCESS, L"ERROR_SUCCESS"},
    {ERROR_FILE_NOT_FOUND, L"ERROR_FILE_NOT_FOUND"},
    {ERROR_PATH_NOT_FOUND, L"ERROR_PATH_NOT_FOUND"},
    {ERROR_ACCESS_DENIED, L"ERROR_ACCESS_DENIED"},
    {ERROR_INVALID_HANDLE, L"ERROR_INVALID_HANDLE"},
    {ERROR_NOT_ENOUGH_MEMORY, L"ERROR_NOT_ENOUGH_MEMORY"},
    {ERROR_INVALID_PARAMETER, L"ERROR_INVALID_PARAMETER"},
    {ERROR_MORE_DATA, L"ERROR_MORE_DATA"},
    {ERROR_BADKEY, L"ERROR_BADKEY"},
    {ERROR_KEY_DELETED, L"ERROR_KEY_DELETED"},
};

// Takes text by value so that a caller's temporary is moved in and extended rather than copied. An
// empty outcome adds nothing, not even the comma.
std::wstring WithOutcome(std::wstring text, std::wstring_view outcome) {
    if (!outcome.empty()) {
        text += L", ";
        text += outcome;
    }
    return text;
}

// The fixed part of a version resource: its header and key, padded to 32 bits, then the file
// version block.
constexpr std::size_t kFixedInfoOffset = 40;
// The array is 16 characters with its null, so 32 bytes. Behind the three WORDs of the header (6
// bytes) it ends at byte 38, and padding to a multiple of four gives the 40 above.
constexpr wchar_t kVersionInfoKey[] = L"VS_VERSION_INFO";

}  // namespace

void LogDetail(std::wstring_view text) noexcept try {
    std::wstring line = kLogDetailMark;
    line += text;
    LogMessage(line);
} catch (...) {
}

std::wstring HResultText(HRESULT hr) {
    wchar_t number[16];
    // HRESULT is signed; the cast keeps its bits, so E_FAIL prints as 0x80004005. The ten
    // characters and the null fit in the buffer.
    std::swprintf(number, std::size(number), L"0x%08X", static_cast<unsigned>(hr));
    std::wstring text = number;
    for (const NamedResult& named : kNamedResults)
        if (named.hr == hr) return text + L" (" + named.name + L")";
    return text;
}

// The function-level try is needed although LogDetail is noexcept itself: the strings passed to it
// are built here and may throw.
void LogCallResult(std::wstring_view call, HRESULT hr, std::wstring_view outcome) noexcept try {
    LogDetail(WithOutcome(std::wstring(call) + L" returned HRESULT " + HResultText(hr), outcome));
} catch (...) {
}

// Prints in decimal, the usual form for Win32 codes, where HResultText prints in hexadecimal.
std::wstring Win32ErrorText(DWORD code) {
    std::wstring text = std::to_wstring(code);
    for (const NamedError& named : kNamedErrors)
        if (named.code == code) return text + L" (" + named.name + L")";
    return text;
}

void LogWin32Result(std::wstring_view call, DWORD code, std::wstring_view outcome) noexcept try {
    LogDetail(WithOutcome(std::wstring(call) + L" returned error " + Win32ErrorText(code), outcome));
} catch (...) {
}

// Reads the version from the module's mapped resource, without opening its file. The block is
// checked for size before anything is copied, then for its header, key and signature; a mismatch
// gives the empty string.
std::wstring ModuleFileVersion(HMODULE module) {
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
    if (!found) return {};
    const DWORD size = ::SizeofResource(module, found);
    HGLOBAL loaded = ::LoadResource(module, found);
    const BYTE* block = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    // Asks for at least 40 + 52 = 92 bytes, which keeps the copies below inside the resource.
    if (!block || size < kFixedInfoOffset + sizeof(VS_FIXEDFILEINFO)) return {};
    // Read by copy: a resource's bytes need not be aligned for the structure.
    WORD value_length = 0;
    // The header's WORDs are the total length, the value length and the type, so the value length
    // sits at byte 2 and the key starts at byte 6.
    std::memcpy(&value_length, block + sizeof(WORD), sizeof value_length);
    wchar_t key[std::size(kVersionInfoKey)];
    std::memcpy(key, block + 3 * sizeof(WORD), sizeof key);
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, block + kFixedInfoOffset, sizeof fixed);
    // The comparison includes the terminating null, so a longer key that merely starts the same
    // way is refused.
    if (value_length < sizeof fixed || std::wmemcmp(key, kVersionInfoKey, std::size(kVersionInfoKey)) != 0 ||
        fixed.dwSignature != VS_FFI_SIGNATURE)
        return {};
    wchar_t text[48];
    std::swprintf(text, std::size(text), L"%u.%u.%u.%u", HIWORD(fixed.dwFileVersionMS), LOWORD(fixed.dwFileVersionMS),
                  HIWORD(fixed.dwFileVersionLS), LOWORD(fixed.dwFileVersionLS));
    return text;
}

std::wstring CurrentExceptionText() {
    try {
        // Rethrows the exception being handled so that the handlers below can sort it by type.
        // With none being handled, this statement ends the process through std::terminate.
        throw;
    } catch (const SE_Exception& fault) {
        wchar_t text[40];
        std::swprintf(text, std::size(text), L"hardware fault 0x%08X", static_cast<unsigned>(fault.code));
        return text;
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler must stay ahead of the next one or
        // it would not be reached.
        return L"out of memory";
    } catch (const std::exception&) {
        return L"C++ exception";
    } catch (...) {
        return L"unknown exception";
    }
}

}  // namespace vrp
