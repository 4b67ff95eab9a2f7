/*
 * Shows a modal About box with a brand line, an emblem picture and a link to the home page. The
 * constructor builds the window once, hidden, and WM_CREATE makes and places the controls; each
 * ShowModal lays it out again, disables the owner and runs its own message loop until showing_ is
 * cleared. Keys pass through LinkKey and then PreviewKey before they are dispatched, so the link's
 * keys and the hidden Ctrl+Alt key sequence are seen first. WindowProc hands the remaining work to
 * HandleMessage, which finds its object through the pointer stored at WM_NCCREATE.
 */
#include "win32/About.h"

#include <objbase.h>
#include <wincodec.h>

#include "commands/KeySequence.h"
#include "commands/MorvaneConfig.h"
#include "win32/Access.h"
#include "win32/Accessible.h"
#include "win32/ControlIds.h"
#include "win32/Services.h"

namespace morvane {

namespace {

// The About box's picture: the emblem's 256-pixel PNG file on white, an icon image of its own
// outside the program icon's group.
constexpr int EmblemImageId = 1;

// Left, top, right and bottom in unscaled client units, written as origin plus size; Layout passes
// them on with the DPI. The three stack without overlap: the brand line ends at 25, the picture
// runs from 32 to 162, the link from 168 to 184.
constexpr RECT Label2Rect = {16, 8, 16 + 193, 8 + 17};
constexpr RECT Image1Rect = {24, 32, 24 + 180, 32 + 130};
constexpr RECT Label1Rect = {24, 168, 24 + 177, 168 + 16};

// These styles go both to CreateWindowExW and to AdjustWindowRectEx; if the two differed, the
// client area would miss its intended size. WS_VISIBLE is absent because ShowModal decides when
// the box appears.
constexpr DWORD BoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPSIBLINGS;
constexpr DWORD BoxExStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;

// True for keys that only hold a modifier, the Windows keys included; PreviewKey drops these
// before they can count as a wrong key in the sequence.
bool IsModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// Accepts null, so LoadEmblem can release everything in one run even when an early step failed and
// the later pointers were never set.
template <typename T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The address reads as a link, takes the focus and shows it with a dotted frame.
WNDPROC staticProc = nullptr;

// Subclass procedure of the link. The static control paints first and the focus frame is drawn
// over it, so the DC comes from GetDC: the control's own paint has already validated the region.
LRESULT CALLBACK LinkProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CallWindowProcW(staticProc, hwnd, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT:
      if (GetFocus() == hwnd) {
        // In the link's own colour, drawn over (not inverted), so that a partial repaint
        // leaves it whole.
        HDC dc = GetDC(hwnd);
        // Asks the box to set up this DC as it does for painting, which leaves the link colour as
        // the text colour for the pen to pick up.
        SendMessageW(GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(hwnd));
        HPEN pen = CreatePen(PS_DOT, 1, GetTextColor(dc));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        // Keeps the gaps of the dotted pen clear; in opaque mode they would be filled with the
        // background colour.
        SetBkMode(dc, TRANSPARENT);
        RECT r = {};
        GetClientRect(hwnd, &r);
        Rectangle(dc, r.left, r.top, r.right, r.bottom);
        // The pen must be out of the DC before it is deleted.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
        ReleaseDC(hwnd, dc);
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // The frame is drawn only while painting with the focus, so a focus change needs a full
      // repaint with erase to add or remove it.
      InvalidateRect(hwnd, nullptr, TRUE);
      break;
    default:
      break;
  }
  return result;
}

// Creates the control with no size; Layout gives it its place. SS_NOPREFIX shows an ampersand as
// itself instead of underlining the next letter.
HWND MakeStatic(HWND parent, HINSTANCE instance, const std::wstring& text, DWORD style, int id) {
  return CreateWindowExW(0, L"STATIC", text.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX | style, 0,
                         0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         instance, nullptr);
}

}  // namespace

// Decodes the PNG resource into a 24-bit bitmap that the caller owns and must delete. Returns null
// when the resource is missing or any decoding step fails.
HBITMAP LoadEmblem(HINSTANCE instance) {
  HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(EmblemImageId),
                              MAKEINTRESOURCEW(3));  // an icon image
  HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
  const void* png = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(instance, found) : 0;
  if (!png || size == 0) return nullptr;

  // A failure here, such as a thread already in another COM mode, does not stop the decoding; it
  // only means there is no call to balance with CoUninitialize at the end.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  IWICImagingFactory* factory = nullptr;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  HBITMAP bitmap = nullptr;
  UINT width = 0, height = 0;
  // Each step needs the one before it, and the first failure skips the rest. The stream reads the
  // resource memory in place, which is fine because that memory stays as long as the module is
  // loaded. The 24bppBGR target matches the byte order of the bitmap made below.
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) &&
      SUCCEEDED(factory->CreateStream(&stream)) &&
      SUCCEEDED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(png)), size)) &&
      SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnLoad,
                                                 &decoder)) &&
      SUCCEEDED(decoder->GetFrame(0, &frame)) &&
      SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
      SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                      nullptr, 0.0, WICBitmapPaletteTypeCustom)) &&
      SUCCEEDED(converter->GetSize(&width, &height)) && width > 0 && height > 0) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 +
    // 3) & ~3 = 16, while 256 pixels take 768 with no padding.
    const UINT stride = (width * 3 + 3) & ~3u;
    if (bitmap &&
        FAILED(converter->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(bits)))) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
  }
  // The interfaces must go before CoUninitialize, which may unload the library behind them.
  Release(converter);
  Release(frame);
  Release(decoder);
  Release(stream);
  Release(factory);
  if (SUCCEEDED(com)) CoUninitialize();
  return bitmap;
}

TfrmAbout::TfrmAbout(HINSTANCE instance, HWND owner) : instance_(instance), owner_(owner) {
  // A static, so the window class is registered once per process, with the instance of the first
  // box, and later boxes reuse it. If registration failed, no window is created.
  static const ATOM registered = [instance] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = &TfrmAbout::WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = ClassName;
    return RegisterClassExW(&wc);
  }();
  if (!registered) return;
  emblem_ = LoadEmblem(instance);
  // A first size without DPI scaling; Layout, run from WM_CREATE, sets the scaled one.
  RECT frame = {0, 0, ClientWidth, ClientHeight};
  AdjustWindowRectEx(&frame, BoxStyle, FALSE, BoxExStyle);
  CreateWindowExW(BoxExStyle, ClassName, L"About", BoxStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                  frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance,
                  this);
}

// The window goes first, since its controls still use the fonts. It may already be gone, destroyed
// along with its owner, in which case WM_NCDESTROY has cleared hwnd_.
TfrmAbout::~TfrmAbout() {
  if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
  if (emblem_) DeleteObject(emblem_);
  if (brandFont_) DeleteObject(brandFont_);
  if (linkFont_) DeleteObject(linkFont_);
}

// Runs once, at window creation and not at each showing; FormKeyDown passes both values to
// AdvanceKeySequence.
void TfrmAbout::FormCreate() {
  FKeyIndex = 1;
  FKeySequence = std::string(DeveloperKeys);
}

// Sizes fonts, controls and window for the given DPI. It can be run repeatedly: it runs at
// creation and again at each showing, as the owner's DPI may have changed.
void TfrmAbout::Layout(UINT dpi) {
  HFONT brand = MakeFont(L"Verdana", 12, dpi, true);
  HFONT link = MakeFont(L"Arial", 13, dpi, false, true);
  Place(Label2, Label2Rect, dpi);
  Place(Image1, Image1Rect, dpi);
  Place(Label1, Label1Rect, dpi);
  SendMessageW(Label2, WM_SETFONT, reinterpret_cast<WPARAM>(brand), TRUE);
  SendMessageW(Label1, WM_SETFONT, reinterpret_cast<WPARAM>(link), TRUE);
  // The old fonts are deleted only now that the controls hold the new ones.
  if (brandFont_) DeleteObject(brandFont_);
  if (linkFont_) DeleteObject(linkFont_);
  brandFont_ = brand;
  linkFont_ = link;
  RECT frame = {0, 0, Scale(ClientWidth, dpi), Scale(ClientHeight, dpi)};
  AdjustWindowRectEx(&frame, BoxStyle, FALSE, BoxExStyle);
  SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns when the box is closed. Does nothing without a window or when the box is already up, so
// a nested call cannot start a second loop.
void TfrmAbout::ShowModal() {
  if (!hwnd_ || showing_) return;
  Layout(WindowDpi(owner_));
  // Centred over the main window, whenever it is shown.
  RECT ownerRect = {}, boxRect = {};
  GetWindowRect(owner_, &ownerRect);
  GetWindowRect(hwnd_, &boxRect);
  const int width = boxRect.right - boxRect.left, height = boxRect.bottom - boxRect.top;
  // Centring example: an owner from 537 to 1277 and a box 200 wide give (537 + 1277 - 200) / 2 =
  // 807, so both have their middle at 907.
  SetWindowPos(hwnd_, nullptr, (ownerRect.left + ownerRect.right - width) / 2,
               (ownerRect.top + ownerRect.bottom - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);

  // Read before the window is shown, because erasing and control painting use colours_.
  colours_ = AboutBoxColours();
  EnableWindow(owner_, FALSE);
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // The link is the box's one control that takes the focus.
  SetFocus(Label1);
  showing_ = true;
  MSG msg;
  while (showing_) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      // The program is ending: leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // GetMessageW returns -1 on an error; leaving the loop still runs the code below that enables
    // the owner again.
    if (got < 0) break;
    const bool box = msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd);
    if (box && LinkKey(msg)) continue;
    // A sequence chord skips only TranslateMessage, so no character message is made; the key
    // message itself is still dispatched.
    const bool untranslated = box && PreviewKey(msg);
    if (!untranslated) TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  showing_ = false;
  chordHeld_ = false;
  // The owner is enabled before the box goes, so that it is the window activated next.
  EnableWindow(owner_, TRUE);
  ShowWindow(hwnd_, SW_HIDE);
}

// Only clears the flag; ShowModal then does the hiding and enables the owner. The empty message
// wakes GetMessageW, which does not return after handling a sent message and would otherwise keep
// the loop waiting.
void TfrmAbout::Close() {
  if (!showing_) return;
  showing_ = false;
  PostMessageW(hwnd_, WM_NULL, 0, 0);
}

// Returns true when the key is used up, and the loop then neither translates nor dispatches it.
bool TfrmAbout::LinkKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN) return false;
  const bool modified =
      GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
  // Tab and Shift+Tab go to the link, the one stop of the box.
  if (msg.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0) {
    SetFocus(Label1);
    return true;
  }
  // Enter or Space on the link opens it, as a click does.
  if (msg.hwnd == Label1 && !modified && (msg.wParam == VK_RETURN || msg.wParam == VK_SPACE)) {
    // Bit 30 is set when the key was already down, so holding Enter or Space opens the page once;
    // the repeats are still swallowed.
    if ((msg.lParam & (1L << 30)) == 0) Label1Click();
    return true;
  }
  return false;
}

bool TfrmAbout::PreviewKey(const MSG& msg) {
  if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return false;
  const auto key = static_cast<WORD>(msg.wParam);
  // Pressing Ctrl or Alt themselves is holding the modifiers, not typing a key of the sequence:
  // the sequence may be typed with the modifiers pressed anew for every letter.
  if (IsModifierKey(key)) return false;
  unsigned shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  // Bit 29 is set when Alt was down as the key was struck, so Alt counts even if the key state
  // alone does not show it.
  if (GetKeyState(VK_MENU) < 0 || (msg.lParam & (1L << 29))) shift |= ssAlt;
  FormKeyDown(key, shift);
  // The match is exact: with Shift held as well, the key is not a chord and is handled as usual.
  if (shift != (ssAlt | ssCtrl)) return false;
  // A Ctrl+Alt chord is the sequence's: it makes no character, so the system neither beeps
  // for an Alt character without a menu nor opens the system menu when Alt is let go.
  chordHeld_ = true;
  return true;
}

// Passes on only keys struck with Ctrl and Alt and without Shift; other keys leave the position in
// the sequence untouched.
void TfrmAbout::FormKeyDown(WORD key, unsigned shift) {
  if ((shift & (ssShift | ssAlt | ssCtrl)) != (ssAlt | ssCtrl)) return;
  if (AdvanceKeySequence(FKeyIndex, FKeySequence, key)) ShowMessage(DeveloperMessage);
}

void TfrmAbout::Label1Click() {
  OpenHomePage();
}

void TfrmAbout::Image1Click() {
  Close();
}

// Stretches the emblem over the whole item rectangle, or fills it with white when no emblem was
// loaded.
void TfrmAbout::DrawImage(const DRAWITEMSTRUCT& item) const {
  const RECT& r = item.rcItem;
  if (!emblem_) {
    FillRect(item.hDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    return;
  }
  BITMAP info = {};
  GetObjectW(emblem_, sizeof info, &info);
  HDC source = CreateCompatibleDC(item.hDC);
  HGDIOBJ previous = SelectObject(source, emblem_);
  SetStretchBltMode(item.hDC, HALFTONE);
  // HALFTONE mode requires the brush origin to be set again after SetStretchBltMode, or the brush
  // may be misaligned.
  SetBrushOrgEx(item.hDC, 0, 0, nullptr);
  StretchBlt(item.hDC, r.left, r.top, r.right - r.left, r.bottom - r.top, source, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  // The bitmap has to leave the memory DC, as it is kept for the next paint and can be selected
  // into only one DC at a time.
  SelectObject(source, previous);
  DeleteDC(source);
}

LRESULT CALLBACK TfrmAbout::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* box = static_cast<TfrmAbout*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    // Stored this early because WM_CREATE, handled during CreateWindowExW, already uses hwnd_.
    box->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(box));
  }
  auto* box = reinterpret_cast<TfrmAbout*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Some messages arrive before WM_NCCREATE or after WM_NCDESTROY, when no object is attached.
  if (!box) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // An exception must not travel through the system code that called this procedure, so it ends
  // here in an error box.
  try {
    return box->HandleMessage(msg, wParam, lParam);
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("Unknown error.");
  }
  return 0;
}

LRESULT TfrmAbout::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      // The controls must exist before Layout places them. SS_NOTIFY makes a static report clicks
      // through WM_COMMAND, and SS_OWNERDRAW sends the picture's painting to WM_DRAWITEM.
      Label2 = MakeStatic(hwnd_, instance_, L"Fernwick Brennix", SS_CENTER, controls::Label2);
      Image1 = MakeStatic(hwnd_, instance_, L"", SS_OWNERDRAW | SS_NOTIFY, controls::Image1);
      Label1 = MakeStatic(hwnd_, instance_, Widen(config::HomeUrl),
                          SS_CENTER | SS_NOTIFY | WS_TABSTOP, controls::Label1);
      {
        WNDPROC previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(Label1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LinkProc)));
        if (!staticProc) staticProc = previous;
        AccessibleFacts link;
        link.role = ROLE_SYSTEM_LINK;
        link.name = Widen(config::HomeUrl);
        link.value = Widen(config::HomeUrl);
        link.description = L"opens the home page in the browser";
        link.defaultAction = L"Jump";
        // Holds a bare pointer to this box, so the object must live as long as the link can be
        // asked for its default action.
        link.doDefault = [this] { Label1Click(); };
        SetAccessibleFacts(Label1, std::move(link));
        AccessibleFacts picture;
        picture.role = ROLE_SYSTEM_GRAPHIC;
        picture.name = L"Morvane emblem";
        picture.description = L"a click closes the box";
        SetAccessibleFacts(Image1, std::move(picture));
      }
      Layout(WindowDpi(owner_));
      FormCreate();
      return 0;
    case WM_COMMAND:
      if (HIWORD(wParam) == STN_CLICKED) {
        if (reinterpret_cast<HWND>(lParam) == Image1) Image1Click();
        if (reinterpret_cast<HWND>(lParam) == Label1) Label1Click();
      }
      // A click soon after the one that closed an earlier showing arrives as a double click;
      // on the picture it is a click all the same. On the link, a double click opens it once.
      if (HIWORD(wParam) == STN_DBLCLK && reinterpret_cast<HWND>(lParam) == Image1) Image1Click();
      return 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->hwndItem == Image1) DrawImage(*item);
      return TRUE;
    }
    case WM_ERASEBKGND: {
      RECT client = {};
      GetClientRect(hwnd_, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, background_.Of(colours_.background));
      // Nonzero says the background is erased, so the white brush of the window class is not used.
      return 1;
    }
    case WM_CTLCOLORSTATIC: {
      auto dc = reinterpret_cast<HDC>(wParam);
      const auto control = reinterpret_cast<HWND>(lParam);
      SetBkMode(dc, TRANSPARENT);
      SetBkColor(dc, colours_.background);
      SetTextColor(dc, control == Label2   ? colours_.brand
                       : control == Label1 ? colours_.link
                                           : colours_.text);
      // The control fills its background with the returned brush, which the system does not
      // delete. LinkProc relies on the text colour set here.
      return reinterpret_cast<LRESULT>(background_.Of(colours_.background));
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
      colours_ = AboutBoxColours();
      // The children are included because they take their colours from this box through
      // WM_CTLCOLORSTATIC.
      RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
      break;
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(wParam) == Label1) {
        SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
        // TRUE stops further handling; otherwise the arrow would replace the hand.
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((wParam & 0xFFF0) == SC_KEYMENU && chordHeld_) return 0;
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (wParam == VK_MENU) {
        // The default handling of a released Alt can send SC_KEYMENU from within this call, so
        // chordHeld_ is cleared only after it returns.
        const LRESULT result = DefWindowProcW(hwnd_, msg, wParam, lParam);
        chordHeld_ = false;
        return result;
      }
      break;
    case WM_CLOSE:
      // The close box only hides the box; it lives as long as the program.
      Close();
      return 0;
    case WM_NCDESTROY: {
      // A copy is kept because hwnd_ is cleared before the last default call. Clearing showing_
      // lets ShowModal's loop end if the window is destroyed while it is up.
      HWND hwnd = hwnd_;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      hwnd_ = nullptr;
      showing_ = false;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, msg, wParam, lParam);
}

}  // namespace morvane
