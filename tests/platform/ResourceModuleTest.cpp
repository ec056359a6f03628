// Texts load from whichever module is current; a missing entry is an empty text.
#include "com/ThisModule.h"
#include "ui/MainWindow.h"
#include "ui/ResourceModule.h"
#include "ui/UiContext.h"

#include <gtest/gtest.h>

namespace vrp::ui {
namespace {

// Checks two settings that the UI code reads through free functions: the module that texts load
// from, and the main window declared in the current UiContext. Each test starts from the default,
// sets a value, and ends with the default answer again.
TEST(ResourceModule, LoadsFromTheCurrentModuleOnly) {
    EXPECT_EQ(CurrentResourceModule(), ThisModule());
    EXPECT_EQ(LoadResourceText(900), L"Resource text of the test module");
    EXPECT_EQ(LoadResourceText(901), L"");

    HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
    SetCurrentResourceModule(user32);
    EXPECT_EQ(CurrentResourceModule(), user32);
    EXPECT_EQ(LoadResourceText(900), L"") << "the test module's text must not leak through";
    // Null means this module again, not no module, and leaves the default in place for whatever
    // runs next.
    SetCurrentResourceModule(nullptr);
    EXPECT_EQ(CurrentResourceModule(), ThisModule());
}

TEST(MainWindow, NoneUnlessTheContextDeclaresOne) {
    EXPECT_EQ(ApplicationMainWindow(), nullptr);
    UiContext context;
    UiContextScope scope(context);
    EXPECT_EQ(ApplicationMainWindow(), nullptr);
    HWND window = ::CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                                    nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The context holds a bare handle that nobody clears on destruction, so the lookup itself has
    // to notice a dead window.
    context.declared_main_window = window;
    EXPECT_EQ(ApplicationMainWindow(), window);
    ::DestroyWindow(window);
    EXPECT_EQ(ApplicationMainWindow(), nullptr) << "a destroyed window is no owner";
}

}  // namespace
}  // namespace vrp::ui
