#include "win32/Main.h"

#include <exception>

#include "win32/About.h"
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
LRESULT CALLBACK AreaProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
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

HWND MakeArea(HWND parent, int id) {
  HWND area = MakeChild(parent, L"EDIT", L"",
                        WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | ES_MULTILINE | ES_AUTOHSCROLL |
                            ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_GROUP,
                        id, WS_EX_CLIENTEDGE);
  // No length limit: the control's own stops at 32,767 characters.
  SendMessageW(area, EM_SETLIMITTEXT, 0, 0);
  WNDPROC previous = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(area, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AreaProc)));
  if (!editProc) editProc = previous;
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
  mmEncode = MakeArea(hwnd_, controls::AreaEncode);
  bool decodeBuilt = false;
  bool windowGroup = false;
  // The table lists the buttons in the order of the tab chain.
  for (const Button& entry : Buttons()) {
    const Button* button = &entry;
    if (button->group != Group::Encode && !decodeBuilt) {
      mmDecode = MakeArea(hwnd_, controls::AreaDecode);
      decodeBuilt = true;
    }
    DWORD style = WS_TABSTOP | BS_PUSHBUTTON;
    if (button->group == Group::Window && !windowGroup) {
      style |= WS_GROUP;
      windowGroup = true;
    }
    const std::size_t index = form::IndexOf(*button);
    this->*(Parts[index].field) =
        MakeChild(hwnd_, L"BUTTON", Widen(button->caption), style, controls::ButtonIdAt(index));
  }
  if (!decodeBuilt) mmDecode = MakeArea(hwnd_, controls::AreaDecode);
  grbEncode = MakeChild(hwnd_, L"BUTTON", L"plan text to be encoded", BS_GROUPBOX | WS_GROUP,
                        controls::GroupEncode);
  grbDecode = MakeChild(hwnd_, L"BUTTON", L"plain text to be decoded", BS_GROUPBOX | WS_GROUP,
                        controls::GroupDecode);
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
  return hwnd_ && IsDialogMessageW(hwnd_, &msg);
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
  if (area == Area::Encode) return WriteAreaText(mmEncode, ansi);
  if (area == Area::Decode) return WriteAreaText(mmDecode, ansi);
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
      if (dpi != 96)
        SetWindowPos(hwnd_, nullptr, 0, 0, Scale(FormWidth, dpi), Scale(FormHeight, dpi),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      FormCreate();
      return 0;
    }
    case WM_COMMAND:
      Command(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The group boxes' captions and the buttons' corners on the window's own colour.
      auto dc = reinterpret_cast<HDC>(wParam);
      SetBkColor(dc, GetSysColor(COLOR_3DLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DLIGHT));
    }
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
