#include "win32/Main.h"

#include <uxtheme.h>

#include <exception>

#include "commands/Accessibility.h"
#include "win32/About.h"
#include "win32/Access.h"
#include "win32/Accessible.h"
#include "win32/Busy.h"
#include "win32/ControlIds.h"
#include "win32/Services.h"

namespace morvane {

namespace {

// Every button's field and click handler, in the table's order.
constexpr auto Parts = form::Parts<TForm1, HWND>();

// The group boxes' places in the window's client area, at 96 DPI.
constexpr RECT EncodeGroup = {16, 16, 16 + 689, 16 + 225};
constexpr RECT DecodeGroup = {16, 256, 16 + 689, 256 + 225};
// The text areas' places within their group box.
constexpr RECT AreaInGroup = {272, 24, 272 + 401, 24 + 185};

// The edit control's own window procedure, under the areas' subclass.
WNDPROC editProc = nullptr;

// Tab moves to the next control, as in every other field of the window, and Escape is no
// command of an area: both go to the window's keyboard navigation instead of the edit control.
// The area with the focus is framed in the highlight colour.
LRESULT CALLBACK AreaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCPAINT) {
    const LRESULT result = CallWindowProcW(editProc, hwnd, msg, wParam, lParam);
    if (GetFocus() == hwnd) DrawFocusFrame(hwnd);
    return result;
  }
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
    const LRESULT result = CallWindowProcW(editProc, hwnd, msg, wParam, lParam);
    RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    return result;
  }
  if (msg == WM_GETDLGCODE) {
    LRESULT code = CallWindowProcW(editProc, hwnd, msg, wParam, lParam);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key && (key->message == WM_KEYDOWN || key->message == WM_CHAR) &&
        (key->wParam == VK_TAB || key->wParam == VK_ESCAPE))
      code &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTMESSAGE);
    return code;
  }
  return CallWindowProcW(editProc, hwnd, msg, wParam, lParam);
}

HWND MakeChild(HWND parent, const wchar_t* cls, const std::wstring& text, DWORD style, int id,
               DWORD exStyle = 0) {
  return CreateWindowExW(
      exStyle, cls, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, 0, 0, 0, 0,
      parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
}

// An area, right after a hidden label that names it, as a screen reader looks for one; its
// accessible object says the name too.
HWND MakeArea(HWND parent, int id, int labelId, Area which) {
  const std::wstring name = Widen(AreaAccessibleName(which));
  HWND label = MakeChild(parent, L"STATIC", name, SS_NOPREFIX, labelId);
  ShowWindow(label, SW_HIDE);
  HWND area = MakeChild(parent, L"EDIT", L"",
                        WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL |
                            ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_GROUP,
                        id, WS_EX_CLIENTEDGE);
  // No length limit: the control's own stops at 32,767 characters.
  SendMessageW(area, EM_SETLIMITTEXT, 0, 0);
  WNDPROC previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AreaProc)));
  if (!editProc) editProc = previous;
  AccessibleFacts facts;
  facts.name = name;
  SetAccessibleFacts(area, std::move(facts));
  return area;
}

RECT Offset(const RECT& r, const RECT& by) {
  return {r.left + by.left, r.top + by.top, r.right + by.left, r.bottom + by.top};
}

// The button's place in the window's client area: group boxes are siblings of their buttons.
RECT ButtonRect(const Button& button) {
  RECT r = {button.left, button.top, button.left + button.width, button.top + button.height};
  if (button.group == Group::Encode) return Offset(r, EncodeGroup);
  if (button.group == Group::Decode) return Offset(r, DecodeGroup);
  return r;
}

}  // namespace

// ---- The window ---------------------------------------------------------------------------------

TForm1::TForm1(HINSTANCE instance, const Settings& settings)
    : instance_(instance), settings_(settings) {}

TForm1::~TForm1() {
  if (hwnd_) DestroyWindow(hwnd_);
  if (font_) DeleteObject(font_);
}

bool TForm1::Create() {
  static const ATOM registered = [this] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TForm1::WindowProc;
    wc.hInstance = instance_;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // The desktop's light 3-D shade, the inner highlight of a raised edge.
    wc.hbrBackground = GetSysColorBrush(COLOR_3DLIGHT);
    wc.lpszClassName = ClassName;
    wc.hIcon =
        static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                      GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    return RegisterClassExW(&wc);
  }();
  if (!registered) return false;
  hwnd_ = CreateWindowExW(0, ClassName, L"Morvane v1.0 - Fernwick", WS_OVERLAPPEDWINDOW, FormLeft,
                          FormTop, FormWidth, FormHeight, nullptr, nullptr, instance_, this);
  return hwnd_ != nullptr;
}

void TForm1::FormCreate() {
  presses_.emplace(*this, settings_);
}

void TForm1::BuildControls() {
  // The children's order is the tab order: the upper area and its buttons, the lower area and
  // its buttons, then the window's own buttons, each run a group for the arrow keys. Tab stops
  // only at areas and buttons. The group boxes come last, under the controls drawn inside them,
  // so that they draw only their frames and captions around them.
  mmEncode = MakeArea(hwnd_, controls::AreaEncode, controls::LabelEncode, Area::Encode);
  bool decodeBuilt = false;
  bool windowGroup = false;
  // The table lists the buttons in the order of the tab chain.
  for (const Button& entry : Buttons()) {
    const Button* button = &entry;
    if (button->group != Group::Encode && !decodeBuilt) {
      mmDecode = MakeArea(hwnd_, controls::AreaDecode, controls::LabelDecode, Area::Decode);
      decodeBuilt = true;
    }
    DWORD style = WS_TABSTOP | BS_PUSHBUTTON;
    if (button->group == Group::Window && !windowGroup) {
      style |= WS_GROUP;
      windowGroup = true;
    }
    const std::size_t index = form::IndexOf(*button);
    HWND widget =
        MakeChild(hwnd_, L"BUTTON", Widen(button->caption), style, controls::ButtonIdAt(index));
    this->*(Parts[index].field) = widget;
    // A screen reader hears which way a group's button works.
    AccessibleFacts facts;
    facts.role = ROLE_SYSTEM_PUSHBUTTON;
    if (const std::string_view words = GroupButtonDescription(button->group); !words.empty())
      facts.description = Widen(words);
    SetAccessibleFacts(widget, std::move(facts));
  }
  if (!decodeBuilt)
    mmDecode = MakeArea(hwnd_, controls::AreaDecode, controls::LabelDecode, Area::Decode);
  grbEncode = MakeChild(hwnd_, L"BUTTON", L"plan text to be encoded", BS_GROUPBOX | WS_GROUP,
                        controls::GroupEncode);
  grbDecode = MakeChild(hwnd_, L"BUTTON", L"plain text to be decoded", BS_GROUPBOX | WS_GROUP,
                        controls::GroupDecode);
  announcer_.Create(hwnd_, controls::Announcement);
}

void TForm1::Layout(UINT dpi) {
  HFONT font = MakeFont(L"Tahoma", 11, dpi);
  Place(grbEncode, EncodeGroup, dpi);
  Place(grbDecode, DecodeGroup, dpi);
  Place(mmEncode, Offset(AreaInGroup, EncodeGroup), dpi);
  Place(mmDecode, Offset(AreaInGroup, DecodeGroup), dpi);
  for (const Button& button : Buttons())
    Place(this->*(Parts[form::IndexOf(button)].field), ButtonRect(button), dpi);
  for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  if (font_) DeleteObject(font_);
  font_ = font;
}

bool TForm1::PreTranslate(MSG& msg) {
  if (!hwnd_) return false;
  // On a button of the table, Enter presses it as Space does, and the arrows move the focus to
  // the neighbouring button of its group's grid (at the grid's edge it stays).
  const bool modified =
      GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
  if (msg.message == WM_KEYDOWN && !modified && GetParent(msg.hwnd) == hwnd_ &&
      controls::ButtonOfId(GetDlgCtrlID(msg.hwnd))) {
    if (msg.wParam == VK_RETURN) {
      const bool repeated = (msg.lParam & (1L << 30)) != 0;
      if (!repeated) SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
      return true;
    }
    if (const int direction = ArrowDirection(msg.wParam); direction >= 0) {
      if (HWND next = NeighbourOf(hwnd_, GetDlgCtrlID(msg.hwnd), direction)) SetFocus(next);
      return true;
    }
  }
  return IsDialogMessageW(hwnd_, &msg);
}

void TForm1::ApplyColours() {
  colours_ = WindowColours();
  // A visual style draws the group boxes' captions in its own colour: on the system's window
  // colours they are drawn plainly, in the colours the window gives them.
  for (HWND group : {grbEncode, grbDecode}) {
    if (!group) continue;
    SetWindowTheme(group, colours_.windowPair ? L"" : nullptr, colours_.windowPair ? L"" : nullptr);
    DrawCaptionPlainly(group, colours_.windowPair);
  }
  if (hwnd_) RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

std::string TForm1::ReadArea(Area area) const {
  switch (area) {
    case Area::Encode:
      return ReadAreaText(mmEncode);
    case Area::Decode:
      return ReadAreaText(mmDecode);
    case Area::None:
      break;
  }
  return {};
}

bool TForm1::WriteArea(Area area, std::string_view ansi) {
  HWND edit = area == Area::Encode ? mmEncode : area == Area::Decode ? mmDecode : nullptr;
  if (!edit) return true;
  if (!WriteAreaText(edit, ansi)) return false;
  // A screen reader is told what the area holds now, though the focus stays where it is.
  announcer_.Announce(edit, WrittenAnnouncement(area, ansi));
  return true;
}

void TForm1::Press(const Button& button) {
  presses_->Press(button);
  if (closeWaiting_ && !presses_->Busy()) {
    closeWaiting_ = false;
    PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  }
}

void TForm1::ShowMessage(std::string_view text) {
  morvane::ShowMessage(text);
}

void TForm1::ShowError(std::string_view text) {
  morvane::ShowError(text);
}

void TForm1::ShowAbout() {
  if (aboutBox_) aboutBox_->ShowModal();
}

void TForm1::OpenWebAddress(std::string_view address) {
  OpenAddress(address);
}

void TForm1::Close() {
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void TForm1::RunBusy(const std::function<void()>& job) {
  RunUnderWaitCursor(job, waitCursor_);
}

void TForm1::Command(int id, int code) {
  if (code != BN_CLICKED) return;
  const Button* button = controls::ButtonOfId(id);
  if (!button) return;
  if (const auto click = Parts[form::IndexOf(*button)].click) (this->*click)();
}

LRESULT CALLBACK TForm1::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    form->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!form) return DefWindowProcW(hwnd, msg, wParam, lParam);
  try {
    return form->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    // No exception may cross the system's callback; one that escaped a handler is its error.
    morvane::ShowError(e.what());
  } catch (...) {
    morvane::ShowError("Unknown error.");
  }
  return 0;
}

LRESULT TForm1::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      BuildControls();
      const UINT dpi = WindowDpi(hwnd_);
      Layout(dpi);
      ApplyColours();
      // The focus is shown from the start, not only once the keyboard has been used.
      SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
      if (dpi != 96)
        SetWindowPos(hwnd_, nullptr, 0, 0, Scale(FormWidth, dpi), Scale(FormHeight, dpi),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      FormCreate();
      return 0;
    }
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_ERASEBKGND: {
      RECT client = {};
      GetClientRect(hwnd_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background_.Of(colours_.background));
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The group boxes' captions and the buttons' corners on the window's own colour.
      auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, colours_.background);
      SetTextColor(dc, colours_.text);
      return reinterpret_cast<LRESULT>(background_.Of(colours_.background));
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      // The user chose other colours, or a high-contrast scheme: the window follows.
      ApplyColours();
      break;
    case WM_ACTIVATE:
      // The focused control is kept while the window is inactive; the first control of the tab
      // order has it at the start.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      } else {
        SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : mmEncode);
      }
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      Layout(HIWORD(wParam));
      return 0;
    }
    case WM_SETCURSOR:
      if (waitCursor_) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // Closing ends the program without a question; nothing is saved. A command that runs
      // ends first.
      if (presses_ && presses_->Busy()) {
        closeWaiting_ = true;
        return 0;
      }
      DestroyWindow(hwnd_);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_NCDESTROY: {
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

// ---- Click handlers -----------------------------------------------------------------------------

#define MORVANE_FORM_CLASS_ TForm1
MORVANE_FORM_DEFINE_CLICK_HANDLERS()
#undef MORVANE_FORM_CLASS_

}  // namespace morvane
