// A language library with code in it: its DllMain leaves a mark in the process environment.
// The add-in must take its texts and never run it.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)instance;
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) SetEnvironmentVariableW(L"VRP_LIBRARY_CODE_RAN", L"1");
    return TRUE;
}
