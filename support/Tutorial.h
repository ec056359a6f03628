#pragma once
// The tutorial PDF that ships below the add-in's lang\ folder, opened with the user's PDF viewer.
#include <string>

namespace vrp {

// The tutorial of the language when it has one of its own (the name compared exactly), the
// English one for any other.
std::wstring GetTutorialPath(const std::wstring& language);

// Opens the tutorial of the language, the English one when that is missing, and tells the user
// (error box, text 251 with the English path) when neither exists.
void OpenTutorial(const std::wstring& language);

}  // namespace vrp
