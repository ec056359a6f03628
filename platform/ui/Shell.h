#pragma once
// The three things the add-in asks of the Windows shell. While the UI context holds a recorder
// (tests put one there), each call appends its request to it and reports success instead of
// reaching the shell, so that opening a document or starting the viewer never leaves a test.
#include <string>
#include <vector>

namespace vrp::ui {

// Opens a document with its default program ("open" verb, no parameters, empty working folder,
// normal window). True when the shell accepted the request.
bool ShellOpen(const std::wstring& path);

// Starts a program with a command line of parameters (default verb, normal window) and does not
// wait for it; the process handle the shell returns is closed at once.
bool ShellStartProgram(const std::wstring& program, const std::wstring& parameters);

// Opens the folder that holds path in a shell window, with that file selected.
bool ShellShowInFolder(const std::wstring& path);

enum class ShellAction { Open, StartProgram, ShowInFolder };

struct ShellRequest {
    ShellAction action;
    std::wstring path;        // the document, the program, or the file to select
    std::wstring parameters;  // StartProgram only

    friend bool operator==(const ShellRequest&, const ShellRequest&) = default;
};

}  // namespace vrp::ui
