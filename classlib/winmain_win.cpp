// The program's entry: the application object, made by the program, does the rest.

#include "winapp_win.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int)
{
    try {
        // No critical-error box and no open-file error box on this process's behalf.
        SetErrorMode(GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
        CWinApp* app = CWinApp::Current();
        if (!app) {
            return -1;
        }
        app->InitApplication(instance, arguments);
        app->InitInstance();
        return app->ExitInstance();
    } catch (...) {
        ReportCaughtFailure(nullptr, WM_NULL);
    }
    return -1;
}
