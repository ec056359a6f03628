#pragma once
// Helpers shared by the CAM stand-in tests: a small ZIP reader that checks what a package holds
// independently of the writer, and late-bound calls the way the add-in makes them for the
// optional methods.
#include "com/ComPtr.h"
#include "com/Variant.h"

#include <oaidl.h>
#include <windows.h>

#include <string>
#include <vector>

namespace vrp::camtest {

std::string ReadFileBytes(const std::wstring& path);

struct ZipMember {
    std::string name;
    std::string data;
};

// Parses the end record, the central directory and each local header; checks signatures,
// sizes, the stored method and every CRC. Empty error on success.
std::vector<ZipMember> ReadZip(const std::string& archive, std::string& error);

// GetIDsOfNames(IID_NULL, one name, LOCALE_SYSTEM_DEFAULT), as the add-in asks.
HRESULT LookUp(IDispatch* object, const wchar_t* name, DISPID& id);

// Invoke(DISPATCH_METHOD) with the arguments in declaration order (they are passed reversed,
// as DISPPARAMS wants them). A method that fails comes back as DISP_E_EXCEPTION with its own
// result in scode.
HRESULT InvokeMethod(IDispatch* object, DISPID id, std::vector<VARIANT> args, VARIANT* result = nullptr,
                     SCODE* scode = nullptr);

VARIANT BstrArg(const wchar_t* text);  // caller clears
VARIANT ByRef(VARTYPE type, void* target);

}  // namespace vrp::camtest
