#pragma once

// What the test programs need to know of the system they run on.

#ifdef _WIN32
#include <windows.h>
#endif

namespace talvex::testing {

// Wine has none of the Song faces the dialogs and captions ask for, and its
// substitutes report no pixel size and other widths; tests that pin font
// metrics say so and skip there. Windows itself has SimSun.
inline bool RunningUnderWine()
{
#ifdef _WIN32
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

} // namespace talvex::testing
