#pragma once
// Registration scripts as data, and the registrar that runs them. One script drives both
// directions, so what unregistration removes is by construction what registration wrote.
//
// A script is a list of roots (predefined keys such as HKEY_CLASSES_ROOT), each with a tree of
// keys. A key has one name (no backslash), a rule, its values and its subkeys. Values are text
// (REG_SZ) or 32-bit numbers (REG_DWORD); an empty value name is the key's default value.
// %NAME% in key names and texts stands for a replacement; %% is a single percent sign.
//
// Registering creates every key (opening it when it exists) and writes its values. A
// ForceRemove key is deleted with everything below it first, so a second registration leaves
// exactly one set.
//
// Unregistering:
//  - a ForceRemove key is deleted with everything below it;
//  - a NoRemove key is never deleted: only what the script lists below it is removed;
//  - any other key loses the values the script wrote, and its subkeys as the script says, and is
//    then deleted only when nothing is left in it. A key that still holds something the script did
//    not write (a value or subkey somebody added) keeps that content: removing our entries must
//    not take other people's data with it.
//  - a key or value that is not there is not an error: it is already gone.
//
// The first registry call that fails ends the run; its error comes back as an HRESULT. The
// predefined roots are only ever borrowed, never closed.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace vrp::reg {

enum class KeyRule { Normal, NoRemove, ForceRemove };

struct Value {
    enum class Kind { String, Number };
    std::wstring name;  // empty: the default value
    Kind kind = Kind::String;
    std::wstring text;
    DWORD number = 0;
};

// The value kinds of a script: "s" and "d".
inline Value String(std::wstring name, std::wstring text) {
    return {std::move(name), Value::Kind::String, std::move(text), 0};
}
inline Value Number(std::wstring name, DWORD number) { return {std::move(name), Value::Kind::Number, {}, number}; }
inline Value DefaultString(std::wstring text) { return String({}, std::move(text)); }
inline Value DefaultNumber(DWORD number) { return Number({}, number); }

struct Key {
    std::wstring name = {};
    KeyRule rule = KeyRule::Normal;
    std::vector<Value> values = {};
    std::vector<Key> subkeys = {};
};

struct Root {
    HKEY root;  // a predefined key
    std::vector<Key> keys;
};

using Script = std::vector<Root>;

// Replacement names without their percent signs ("MODULE") and what they stand for.
using Replacements = std::vector<std::pair<std::wstring, std::wstring>>;

enum class Mode { Register, Unregister };

// The script with every replacement made. E_INVALIDARG for a replacement that is not defined, a
// lone '%', or a key name that is empty or holds a backslash; nothing is written then.
[[nodiscard]] HRESULT ExpandScript(const Script& script, const Replacements& replacements, Script& expanded);

// Expands the script, then registers or unregisters it.
[[nodiscard]] HRESULT RunScript(const Script& script, const Replacements& replacements, Mode mode);

}  // namespace vrp::reg
