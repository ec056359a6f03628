#pragma once
// The host's type library, HostApi.tlb, as the stand-in uses it: its own IDispatch implementations
// read it from beside the program, and it is registered the way an installed host registers
// its type library, so event sinks find it with LoadRegTypeLib(LIBID, major, 0).
#include "com/UniqueAny.h"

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
// The keys are the same for every process of the prefix; HostTypeLibraryRegistration below decides
// when they may go.
HRESULT RegisterHostTypeLibrary(unsigned major) noexcept;

// Removes what RegisterHostTypeLibrary(major) wrote: that version's key, and the library's key
// once no other version is left below it. Nothing to remove is success. The versioned copy of
// the file stays beside the program (another process of the prefix may have it loaded).
HRESULT UnregisterHostTypeLibrary(unsigned major) noexcept;

// The host type library registered under <major>.0 for as long as this object lives, as an
// installed host keeps it registered while it is installed; the registration is taken back when
// the last holder in the whole prefix goes, so a sandbox run leaves no host type library behind.
//
// Several processes of one prefix (tests run in parallel, the demo) share the one key, so each
// holder keeps a handle to a named event of that version; the last one out, finding the event
// gone once its own handle is closed, removes the keys. A named mutex makes that check and a
// registration by another process follow one another. A process that dies holding one leaves
// the keys behind (its handle closes with it, the keys do not); the next registration rewrites
// them and its release removes them.
class HostTypeLibraryRegistration {
public:
    explicit HostTypeLibraryRegistration(unsigned major);
    ~HostTypeLibraryRegistration();
    HostTypeLibraryRegistration(const HostTypeLibraryRegistration&) = delete;
    HostTypeLibraryRegistration& operator=(const HostTypeLibraryRegistration&) = delete;

    unsigned Major() const noexcept { return major_; }
    // What RegisterHostTypeLibrary answered.
    HRESULT Status() const noexcept { return status_; }

private:
    unsigned major_;
    UniqueHandle holder_;
    HRESULT status_ = E_FAIL;
};

// The leading decimal number of a revision text ("30.1.0" gives 30), as strtol reads it; 0 when
// there is none.
long LeadingNumber(const std::wstring& text) noexcept;

}  // namespace vrp::sim
