/*
 * Runs a script in two passes: the whole tree is first copied with its placeholders replaced, and
 * only a copy that expanded without error is walked against the registry. RunScript drives this,
 * handing each top-level key to RegisterKey or UnregisterKey, which recurse into the subkeys.
 * Registration works from a key downwards, unregistration clears what lies below a key before the
 * key itself. Exceptions pass through the helpers and become HRESULTs in the two public functions.
 * Nothing is rolled back: a failed run leaves the steps already done in place.
 */
#include "Registrar.h"

#include "ComErrors.h"
#include "RegistryCalls.h"

#include <algorithm>

namespace vrp::reg {
namespace {

// Handles the registrar opens: enough to write values and subkeys and, when unregistering, to
// delete what lies below.
constexpr REGSAM kRegisterAccess = KEY_READ | KEY_WRITE;
constexpr REGSAM kUnregisterAccess = KEY_READ | KEY_WRITE | DELETE;

HRESULT FromWin32(LONG error) noexcept { return error == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(error); }

// "Not there" is where unregistration wants to end up.
HRESULT Removed(LONG error) noexcept { return IsNotFound(error) ? S_OK : FromWin32(error); }

// With MODULE standing for C:\a.dll, "%MODULE%,1" becomes "C:\a.dll,1" and "50%%" becomes "50%".
// Inserted text is not scanned again, so a percent sign inside a replacement stays as it is. After
// false, out holds only the part expanded so far.
[[nodiscard]] bool ExpandText(const std::wstring& text, const Replacements& replacements, std::wstring& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'%') {
            out += text[i];
            continue;
        }
        const size_t end = text.find(L'%', i + 1);
        if (end == std::wstring::npos) return false;
        const std::wstring name = text.substr(i + 1, end - i - 1);
        if (name.empty()) {
            out += L'%';
        } else {
            const auto found = std::find_if(replacements.begin(), replacements.end(),
                                            [&](const auto& replacement) { return replacement.first == name; });
            if (found == replacements.end()) return false;
            out += found->second;
        }
        // Continue at the closing percent sign; the loop's own increment then steps past it.
        i = end;
    }
    return true;
}

[[nodiscard]] bool ExpandKey(const Key& key, const Replacements& replacements, Key& out) {
    if (!ExpandText(key.name, replacements, out.name)) return false;
    // Checked after expansion, so a replacement cannot bring in an empty name or a backslash
    // either. A name such as "A\B" would create two levels, while unregistering would delete only
    // the last.
    if (out.name.empty() || out.name.find(L'\\') != std::wstring::npos) return false;
    out.rule = key.rule;
    out.values.clear();
    for (const Value& value : key.values) {
        // The copy carries kind and number over; name and, for strings, text are then overwritten
        // with their expanded form.
        Value& expanded = out.values.emplace_back(value);
        if (!ExpandText(value.name, replacements, expanded.name)) return false;
        if (value.kind == Value::Kind::String && !ExpandText(value.text, replacements, expanded.text)) return false;
    }
    out.subkeys.clear();
    for (const Key& subkey : key.subkeys)
        if (!ExpandKey(subkey, replacements, out.subkeys.emplace_back())) return false;
    return true;
}

[[nodiscard]] HRESULT WriteValue(HKEY key, const Value& value) noexcept {
    return FromWin32(value.kind == Value::Kind::Number ? SetNumberValue(key, value.name, value.number)
                                                       : SetStringValue(key, value.name, value.text));
}

[[nodiscard]] HRESULT RegisterKey(HKEY parent, const Key& key) {
    if (key.rule == KeyRule::ForceRemove) {
        // On a first registration there is no tree to delete, and Removed lets that count as
        // success.
        if (const HRESULT hr = Removed(DeleteTree(parent, key.name)); FAILED(hr)) return hr;
    }
    UniqueHkey opened;
    if (const LONG error = CreateKey(parent, key.name, kRegisterAccess, opened); error != ERROR_SUCCESS)
        return FromWin32(error);
    for (const Value& value : key.values)
        if (const HRESULT hr = WriteValue(opened.get(), value); FAILED(hr)) return hr;
    for (const Key& subkey : key.subkeys)
        if (const HRESULT hr = RegisterKey(opened.get(), subkey); FAILED(hr)) return hr;
    return S_OK;
}

[[nodiscard]] HRESULT UnregisterKey(HKEY parent, const Key& key) {
    if (key.rule == KeyRule::ForceRemove) return Removed(DeleteTree(parent, key.name));

    UniqueHkey opened;
    if (const LONG error = OpenKey(parent, key.name, kUnregisterAccess, opened); error != ERROR_SUCCESS)
        return Removed(error);  // not there: nothing of ours below it either
    // Subkeys go before the count below, which must see only what the script did not write.
    for (const Key& subkey : key.subkeys)
        if (const HRESULT hr = UnregisterKey(opened.get(), subkey); FAILED(hr)) return hr;
    for (const Value& value : key.values)
        if (const HRESULT hr = Removed(DeleteValue(opened.get(), value.name)); FAILED(hr)) return hr;
    // The key itself stays, but its listed subkeys and values are already gone by now.
    if (key.rule == KeyRule::NoRemove) return S_OK;

    DWORD subkeys = 0, values = 0;
    if (const LONG error = CountContent(opened.get(), subkeys, values); error != ERROR_SUCCESS)
        return FromWin32(error);
    if (subkeys != 0 || values != 0) return S_OK;  // somebody else's content: the key stays for it
    // Windows only marks a key for deletion while a handle to it is open, so ours is closed first.
    opened.reset();
    return Removed(DeleteKey(parent, key.name));
}

}  // namespace

// The result is built aside and moved over at the end, so a failure leaves expanded untouched.
HRESULT ExpandScript(const Script& script, const Replacements& replacements, Script& expanded) try {
    Script result;
    for (const Root& root : script) {
        Root& out = result.emplace_back(Root{root.root, {}});
        for (const Key& key : root.keys)
            if (!ExpandKey(key, replacements, out.keys.emplace_back())) return E_INVALIDARG;
    }
    expanded = std::move(result);
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

HRESULT RunScript(const Script& script, const Replacements& replacements, Mode mode) try {
    Script expanded;
    if (const HRESULT hr = ExpandScript(script, replacements, expanded); FAILED(hr)) return hr;
    for (const Root& root : expanded) {
        for (const Key& key : root.keys) {
            // Both modes take the top-level keys in script order.
            const HRESULT hr = mode == Mode::Register ? RegisterKey(root.root, key) : UnregisterKey(root.root, key);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
} catch (...) {
    return HResultFromCurrentException();
}

}  // namespace vrp::reg
