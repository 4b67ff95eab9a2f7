// The window tests: started under Wine on a virtual display, they start morvane.exe for each
// test and drive it from outside. MORVANE_EXE names the program; MORVANE_OPENED_LOG the file
// where the recording browser writes every address it is handed.
#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdlib>

#include "tests/win32/Driver.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (const wchar_t* exe = _wgetenv(L"MORVANE_EXE")) morvane::wintest::ProgramPath = exe;
  if (const wchar_t* log = _wgetenv(L"MORVANE_OPENED_LOG")) morvane::wintest::OpenedLogPath = log;
  if (morvane::wintest::ProgramPath.empty()) {
    std::fprintf(stderr, "MORVANE_EXE must name morvane.exe\n");
    return 2;
  }
  // The accessible objects of the program are read through COM.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return RUN_ALL_TESTS();
}
