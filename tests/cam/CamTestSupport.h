#pragma once
// Helpers shared by the CAM stand-in tests: a small ZIP reader that checks what a package holds
// independently of the writer, and late-bound calls the way the add-in makes them for the
// optional methods.
#include "com/ComPtr.h"
#include "com/UniqueAny.h"
#include "com/Variant.h"

#include <oaidl.h>
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vrp::camsim {
class CamSimServerRegistration;
}
namespace vrp::test {
class ScratchFolder;
}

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

// TXCamSim.exe beside the test program, registered for COM with the scenario text behind
// QRCAM.TXApp under a class id of this run's own: Wine's rpcss may still hold class objects of an
// earlier server under a fixed one. The scenario file is written into folder. Null, with the
// reason in error, when the scenario does not load; otherwise look at its status().
std::unique_ptr<camsim::CamSimServerRegistration> RegisterCamSimServer(const test::ScratchFolder& folder,
                                                                       const std::string& scenario_text,
                                                                       std::string& error);

// The TXCamSim.exe processes this process has started: Wine's COM starts a local server from the
// client's own process.
std::set<DWORD> CamSimServersStartedHere();
// The one server among the ones started here that is not in before, opened to be waited on;
// null when there is not exactly one.
UniqueHandle NewCamSimServer(const std::set<DWORD>& before);
// The server's exit code once it has ended; STILL_ACTIVE when it cannot be read.
DWORD WaitForServerEnd(const UniqueHandle& server);

}  // namespace vrp::camtest
