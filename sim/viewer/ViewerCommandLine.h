#pragma once
// The package path on the viewer's command line. The publisher passes it in double quotes; a
// user or a script may not, and an unquoted path may hold blanks:
//   "C:\out\part-Mill.txvrpkg"           the quoted argument (anything after it is ignored)
//   C:\out\my part.txvrpkg               everything after the program name, blanks trimmed
// One more pair of quotes around the path is dropped too.
// The program name itself is skipped by the rule Windows uses for it (up to the closing quote,
// or up to the first blank).
#include <optional>
#include <string>

namespace vrp::viewersim {

// nullopt when no path is given.
std::optional<std::wstring> PackagePathFromCommandLine(const std::wstring& command_line);

}  // namespace vrp::viewersim
