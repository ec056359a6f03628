#pragma once
// Marks a copy of a language library so that resources which are alike in the real libraries can
// be told apart: the group title (102) and the box title (228) read the same in English and in
// German, and the library's bitmaps are the very files the add-in module carries. In the marked
// copy the two titles get texts of their own and every bitmap has its colours inverted, so a test
// sees when one id is used for the other, or a bitmap comes from the module instead of the library.
#include <windows.h>

#include <string>

namespace vrp::test {

// What the marked copy's string id reads, given what it read before.
std::wstring MarkedText(UINT id, const std::wstring& original);

// Rewrites the library file at path in place; false with the reason in error when it cannot.
bool MarkLanguageLibrary(const std::wstring& path, std::wstring& error);

}  // namespace vrp::test
