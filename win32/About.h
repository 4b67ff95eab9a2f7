// The About box: the maker's brand line, the program's emblem and the home-page address.
#pragma once

#include <windows.h>

#include <string>

#include "win32/Access.h"

namespace morvane {

class TfrmAbout {
 public:
  static constexpr int ClientWidth = 225;
  static constexpr int ClientHeight = 196;
  static constexpr const wchar_t* ClassName = L"TfrmAbout";

  // Shift state of a key that went down.
  enum Shift : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4 };

  // Creates the box hidden; owner is the main window, over which it is centred when shown.
  TfrmAbout(HINSTANCE instance, HWND owner);
  ~TfrmAbout();
  TfrmAbout(const TfrmAbout&) = delete;
  TfrmAbout& operator=(const TfrmAbout&) = delete;

  HWND Handle() const { return hwnd_; }

  // Shows the box modally over its owner and returns when it is closed.
  void ShowModal();

  // Runs the hidden key sequence for a key that went down with the modifiers in shift held.
  void FormKeyDown(WORD key, unsigned shift);
  // The 1-based position in FKeySequence of the next expected key.
  int KeyIndex() const { return FKeyIndex; }

  HWND Image1 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;

  void Label1Click();
  void Image1Click();

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  void Layout(UINT dpi);
  void Close();
  // Sees a key before the box handles it; true when the message is not to be translated into
  // characters.
  bool PreviewKey(const MSG& msg);
  // Tab to the link, and Enter or Space on it; true when msg was used for them.
  bool LinkKey(const MSG& msg);
  void DrawImage(const DRAWITEMSTRUCT& item) const;

  HINSTANCE instance_;
  HWND owner_;
  HWND hwnd_ = nullptr;
  HBITMAP emblem_ = nullptr;
  HFONT brandFont_ = nullptr;
  HFONT linkFont_ = nullptr;
  Colours colours_ = AboutBoxColours();
  SolidBrush background_;
  bool showing_ = false;
  // A key of the sequence went down with Ctrl and Alt held, and Alt is not yet released.
  bool chordHeld_ = false;
  std::string FKeySequence;
  int FKeyIndex = 1;
};

// The program's emblem from the resources as a 24-bit picture, or null when it cannot be read.
HBITMAP LoadEmblem(HINSTANCE instance);

}  // namespace morvane
