/*
 * Chooses the two windows' colours from the system's, draws a group box's caption and a text
 * area's focus frame, finds the button an arrow key leads to and announces results to screen
 * readers. The colour functions only read system settings, so a window has to call them again when
 * the scheme changes. Caption drawing works by a subclass: window properties mark a group box as
 * subclassed and as plain, and one saved procedure serves all of them. An Announcer needs Create
 * before Announce, which does nothing without its hidden label.
 */
#include "win32/Access.h"

#include <oleacc.h>
#include <oleauto.h>

#include "commands/Accessibility.h"
#include "win32/Accessible.h"
#include "win32/ControlIds.h"

namespace morvane {

namespace {

constexpr COLORREF White = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF Green = RGB(0x00, 0x80, 0x00);

Rgb ToRgb(COLORREF colour) {
  return {GetRValue(colour), GetGValue(colour), GetBValue(colour)};
}

COLORREF FromRgb(Rgb colour) {
  return RGB(colour.red, colour.green, colour.blue);
}

// Both colours must come from the same scheme at the same moment, as the answer holds for this
// pair alone.
bool Readable(COLORREF text, COLORREF background) {
  return ContrastRatio(ToRgb(text), ToRgb(background)) >= MinimumTextContrast;
}

COLORREF ReadableOr(COLORREF wanted, COLORREF fallback, COLORREF background) {
  return FromRgb(ReadableOn(ToRgb(background), {ToRgb(wanted), ToRgb(fallback)}));
}

}  // namespace

bool HighContrast() {
  HIGHCONTRASTW contrast = {};
  // The system checks the size field, so it is set before the call. A failed call counts as no
  // high contrast.
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

Colours WindowColours() {
  const COLORREF light = GetSysColor(COLOR_3DLIGHT), text = GetSysColor(COLOR_BTNTEXT);
  // The shade is kept only when both tests pass. Brand and link repeat the text colour, so all the
  // members are filled.
  if (!HighContrast() && Readable(text, light)) return {light, text, text, text, false};
  const COLORREF window = GetSysColor(COLOR_WINDOW), windowText = GetSysColor(COLOR_WINDOWTEXT);
  return {window, windowText, windowText, windowText, true};
}

Colours AboutBoxColours() {
  COLORREF background = White;
  const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
  // With white window text, the contrast on White is 1 to 1, the lowest there is, so the
  // background becomes COLOR_WINDOW, the colour the scheme pairs with that text. The brand and
  // link colours below are then tested against this final background, not against White.
  const bool windowPair = HighContrast() || !Readable(text, White);
  if (windowPair) background = GetSysColor(COLOR_WINDOW);
  return {background, text, ReadableOr(Green, text, background),
          ReadableOr(GetSysColor(COLOR_HOTLIGHT), text, background), windowPair};
}

namespace {

const wchar_t* const PlainCaption = L"MorvanePlainCaption";
const wchar_t* const GroupProcProperty = L"MorvaneGroupProc";
// The procedure the group boxes had before GroupProc, saved from the first one subclassed and
// shared by the rest, which are of the same window class.
WNDPROC groupProc = nullptr;

// The caption as the classic group box places it: from 8 pixels in (at 96 DPI), across the
// frame's top line, on the background the parent gives.
LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Properties have to be taken off a window before it is gone. The message still goes on to the
  // original procedure below.
  if (msg == WM_NCDESTROY) {
    RemovePropW(hwnd, PlainCaption);
    RemovePropW(hwnd, GroupProcProperty);
  }
  // The original procedure paints first, frame and caption included, so that the plain caption
  // lands on top of its work.
  const LRESULT result = CallWindowProcW(groupProc, hwnd, msg, wParam, lParam);
  if (msg != WM_PAINT || !GetPropW(hwnd, PlainCaption)) return result;
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return result;
  // GetWindowTextW also writes a closing null, hence the extra character. Resizing to the count it
  // returns drops that null again.
  std::wstring caption(static_cast<std::size_t>(length) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, caption.data(), length + 1)));
  HDC dc = GetDC(hwnd);
  if (!dc) return result;
  HGDIOBJ font = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
  // Asking the parent as a static control would has two effects: the parent sets the text colour
  // in dc, which TextOutW uses below, and returns the brush for the background.
  auto brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC,
                                                     reinterpret_cast<WPARAM>(dc),
                                                     reinterpret_cast<LPARAM>(hwnd)));
  SIZE extent = {};
  GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
  // At 144 DPI the text starts at 12, and the filled strip runs from 10 to 2 pixels past the
  // text's end, covering the frame line and the caption beneath.
  const int left = MulDiv(8, dpi, 96);
  RECT label = {left - 2, 0, left + extent.cx + 2, extent.cy};
  if (brush) FillRect(dc, &label, brush);
  SetBkMode(dc, TRANSPARENT);
  TextOutW(dc, left, 0, caption.c_str(), static_cast<int>(caption.size()));
  // The font belongs to the control, so it is only deselected here, before the device context goes
  // back.
  SelectObject(dc, font);
  ReleaseDC(hwnd, dc);
  return result;
}

}  // namespace

void DrawCaptionPlainly(HWND group, bool plain) {
  // The subclass is put on once and stays. Later calls only switch the PlainCaption property,
  // without which GroupProc passes painting through unchanged.
  if (!GetPropW(group, GroupProcProperty)) {
    WNDPROC previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(group, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&GroupProc)));
    if (!groupProc) groupProc = previous;
    SetPropW(group, GroupProcProperty, reinterpret_cast<HANDLE>(1));
  }
  if (plain) {
    SetPropW(group, PlainCaption, reinterpret_cast<HANDLE>(1));
  } else {
    RemovePropW(group, PlainCaption);
  }
  InvalidateRect(group, nullptr, TRUE);
}

SolidBrush::~SolidBrush() {
  if (brush_) DeleteObject(brush_);
}

// The brush stays owned by this object: callers must not delete it, and a handle from an earlier
// call is dead once another colour is asked for. Testing brush_ first keeps the initial colour_ of
// 0, which is black, from passing as a brush already made.
HBRUSH SolidBrush::Of(COLORREF colour) {
  if (brush_ && colour == colour_) return brush_;
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(colour);
  colour_ = colour;
  return brush_;
}

void DrawFocusFrame(HWND area) {
  HDC dc = GetWindowDC(area);
  if (!dc) return;
  RECT r = {};
  GetWindowRect(area, &r);
  // A window device context counts from the window's own corner, not the screen's. An area at
  // (300, 200) to (701, 385) becomes (0, 0) to (401, 185), and the second frame then runs from (1,
  // 1) to (400, 184).
  OffsetRect(&r, -r.left, -r.top);
  HBRUSH highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  // Two pixels wide, over the sunken edge.
  FrameRect(dc, &r, highlight);
  InflateRect(&r, -1, -1);
  FrameRect(dc, &r, highlight);
  ReleaseDC(area, dc);
}

int ArrowDirection(WPARAM key) {
  switch (key) {
    case VK_LEFT:
      return static_cast<int>(Direction::Left);
    case VK_RIGHT:
      return static_cast<int>(Direction::Right);
    case VK_UP:
      return static_cast<int>(Direction::Up);
    case VK_DOWN:
      return static_cast<int>(Direction::Down);
    default:
      return -1;
  }
}

// Goes from identifier to table entry, to the neighbouring entry, and back to a window through its
// identifier. An identifier of no button, a negative direction or a missing neighbour gives null,
// on which the focus should stay put.
HWND NeighbourOf(HWND window, int id, int direction) {
  const Button* button = controls::ButtonOfId(id);
  if (!button || direction < 0) return nullptr;
  const Button* next = NeighbourButton(*button, static_cast<Direction>(direction));
  return next ? GetDlgItem(window, controls::ButtonId(next->name)) : nullptr;
}

void Announcer::Create(HWND window, int id) {
  label_ = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_NOPREFIX, 0, 0, 0, 0, window,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE)),
                           nullptr);
  // No name is given among the facts, so the system's object answers with the label's window text,
  // which Announce replaces each time.
  AccessibleFacts facts;
  facts.role = ROLE_SYSTEM_ALERT;
  SetAccessibleFacts(label_, std::move(facts));
}

void Announcer::Announce(HWND control, const std::u16string& words) {
  if (!label_) return;
  const auto* text = reinterpret_cast<const wchar_t*>(words.c_str());
  // The text is set before the event is raised, so that a reader asking for the alert's name at
  // once gets the new words.
  SetWindowTextW(label_, text);
  NotifyWinEvent(EVENT_SYSTEM_ALERT, label_, OBJID_CLIENT, CHILDID_SELF);

  // The automation's notification came with Windows 10 1709: looked up when first needed.
  using HostProvider = HRESULT(WINAPI*)(HWND, IUnknown**);
  using RaiseNotification = HRESULT(WINAPI*)(IUnknown*, int, int, BSTR, BSTR);
  // The library and both functions are looked up once for the whole process and kept loaded, since
  // the static pointers go on pointing into it.
  static HMODULE automation =
      LoadLibraryExW(L"uiautomationcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  static const auto host = automation ? reinterpret_cast<HostProvider>(reinterpret_cast<void*>(
                                            GetProcAddress(automation, "UiaHostProviderFromHwnd")))
                                      : nullptr;
  static const auto raise = automation
                                ? reinterpret_cast<RaiseNotification>(reinterpret_cast<void*>(
                                      GetProcAddress(automation, "UiaRaiseNotificationEvent")))
                                : nullptr;
  // Where either function is missing, the alert raised above is the whole announcement.
  if (!host || !raise) return;
  IUnknown* provider = nullptr;
  if (FAILED(host(control, &provider)) || !provider) return;
  BSTR said = SysAllocString(text);
  BSTR activity = SysAllocString(L"MorvaneResult");
  constexpr int ActionCompleted = 2;  // NotificationKind_ActionCompleted
  constexpr int MostRecent = 3;       // NotificationProcessing_MostRecent
  // Either string may be null when memory runs out, and then nothing is raised. SysFreeString
  // accepts null, so the clean-up is the same both ways.
  if (said && activity) raise(provider, ActionCompleted, MostRecent, said, activity);
  SysFreeString(said);
  SysFreeString(activity);
  provider->Release();
}

}  // namespace morvane
