#pragma once
// DllRegisterServer and DllUnregisterServer of an in-process server, from its class table.
//
// Registering runs each class's script in table order, then registers the type library.
// Unregistering runs the scripts in reverse order, then unregisters the type library. The first
// step that fails ends the run and its result is returned. Throughout, the thread locale is the
// system default (LOCALE_SYSTEM_DEFAULT), so nothing depends on the caller's locale; the
// caller's locale is back afterwards, whatever happened.
#include "ClassFactory.h"
#include "Registrar.h"

#include <functional>
#include <span>

namespace vrp {

struct ServerRegistration {
    std::span<const ClassEntry> classes;
    reg::Replacements replacements;
    std::function<HRESULT(reg::Mode)> type_library;  // none: the server has no type library
};

[[nodiscard]] HRESULT RunServerRegistration(const ServerRegistration& server, reg::Mode mode) noexcept;

}  // namespace vrp
