// Resource texts used as formats: only %s takes an argument, only the arguments passed are read.
#include "support/MessageFormat.h"

#include <gtest/gtest.h>

#include <string>

namespace vrp {
namespace {

TEST(FormatResourceText, FillsOnlyPercentSFromThePassedArguments) {
    const struct {
        const wchar_t* format;
        std::initializer_list<std::wstring_view> arguments;
        const wchar_t* expected;
    } cases[] = {
        {L"The file\n%s\nalready exists.", {L"C:\\out\\part.txvrpkg"}, L"The file\nC:\\out\\part.txvrpkg\nalready exists."},
        {L"%s and %s", {L"one", L"two"}, L"one and two"},
        {L"%s and %s", {L"one"}, L"one and %s"},
        {L"no field", {L"unused"}, L"no field"},
        {L"100%% done", {}, L"100% done"},
        {L"%d %n %x %ls %5s %S %", {}, L"%d %n %x %ls %5s %S %"},
        {L"%d then %s", {L"arg"}, L"%d then arg"},
        {L"%s", {L"100%s %d%%"}, L"100%s %d%%"},  // an argument is not read as a format
        {L"%%s", {L"arg"}, L"%s"},
        {L"", {L"arg"}, L""},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatResourceText(c.format, c.arguments), c.expected) << c.format;
}

TEST(FormatResourceText, HasNoLengthLimit) {
    const std::wstring path = L"C:\\" + std::wstring(40000, L'x') + L".pdf";
    EXPECT_EQ(FormatResourceText(L"[%s]", {path}), L"[" + path + L"]");
}

}  // namespace
}  // namespace vrp
