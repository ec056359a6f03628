#pragma once
// The host's type library, HostApi.tlb, as the stand-in uses it: its own IDispatch implementations
// read it from beside the program, and it is registered the way an installed host registers
// its type library, so event sinks find it with LoadRegTypeLib(LIBID, major, 0).
#include <windows.h>
#include <oaidl.h>

#include <string>

namespace vrp::sim {

// <folder of the running program>\HostApi.tlb
std::wstring HostApiTypeLibPath();

// Loads HostApi.tlb from beside the program (the loader of the stand-in's TypeLibDispatch).
HRESULT LoadHostApiTypeLib(ITypeLib** out) noexcept;

// Registers the type library under version <major>.0: HKEY_CLASSES_ROOT\TypeLib\{LIBID}\<major
// in hex>.0 with "0\win64" (the file), FLAGS and HELPDIR. Registry keys of type libraries carry
// their version in hexadecimal (30.0 is "1e.0"), and LoadRegTypeLib refuses a file whose own
// major version differs from the one asked for, so for any other major a copy of HostApi.tlb with
// that version in its header is written beside it (HostApi-<major>.tlb) and registered instead.
//
// HKEY_CLASSES_ROOT is the real one even inside a test's registry sandbox: Wine opens it as
// \Registry\Machine\Software\Classes directly, not through the (overridden) HKEY_LOCAL_MACHINE.
// The keys stay registered: tests running in parallel share them, and every run writes the same.
HRESULT RegisterHostTypeLibrary(unsigned major) noexcept;

// The leading decimal number of a revision text ("30.1.0" gives 30), as strtol reads it; 0 when
// there is none.
long LeadingNumber(const std::wstring& text) noexcept;

}  // namespace vrp::sim
