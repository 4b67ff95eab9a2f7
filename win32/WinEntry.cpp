// Start-up: the main window (whose creation keys the RC4 state), the About box created hidden
// for the life of the program, then the message loop until the main window closes.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "win32/About.h"
#include "win32/Main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  // The shell's "open" and the picture decoder are COM; the window's thread is their apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);

  int status = 1;
  {
    morvane::TForm1 form(instance);
    if (form.Create()) {
      morvane::TfrmAbout about(instance, form.Handle());
      form.SetAboutBox(&about);
      ShowWindow(form.Handle(), show);
      UpdateWindow(form.Handle());
      MSG msg;
      BOOL got;
      while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
        if (form.PreTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      status = got == 0 ? static_cast<int>(msg.wParam) : 1;
      form.SetAboutBox(nullptr);
    }
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return status;
}
