// Headpiece: the extractor written ahead of a package's first volume.
#include <windows.h>

#include "package/volume_format.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const char *text = "This program extracts a Morvanta package.";
    if (n == 0 || n >= MAX_PATH) text = "Cannot find the package!";
    MessageBoxA(nullptr, text, "Morvanta Extractor", MB_OK | MB_ICONINFORMATION | MB_TASKMODAL);
    return 0;
}
