/*
 * Walks a server's class table in either direction and ends with the type library; a failure stops
 * the walk without undoing the scripts that already ran.
 */
#include "ServerRegistration.h"

#include "ComErrors.h"
#include "ThreadLocaleScope.h"

#include <ranges>

namespace vrp {
namespace {

[[nodiscard]] HRESULT RunClassScript(const ClassEntry& entry, const reg::Replacements& replacements, reg::Mode mode) {
    // A class without a script counts as done, so the walk goes on.
    return entry.script ? reg::RunScript(entry.script(), replacements, mode) : S_OK;
}

}  // namespace

HRESULT RunServerRegistration(const ServerRegistration& server, reg::Mode mode) noexcept try {
    const ThreadLocaleScope locale(LOCALE_SYSTEM_DEFAULT);
    if (mode == reg::Mode::Register) {
        for (const ClassEntry& entry : server.classes)
            if (const HRESULT hr = RunClassScript(entry, server.replacements, mode); FAILED(hr)) return hr;
    } else {
        for (const ClassEntry& entry : server.classes | std::views::reverse)
            if (const HRESULT hr = RunClassScript(entry, server.replacements, mode); FAILED(hr)) return hr;
    }
    // An empty std::function tests false; calling it would throw std::bad_function_call.
    return server.type_library ? server.type_library(mode) : S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

}  // namespace vrp
