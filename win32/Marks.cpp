#include "win32/Marks.h"

#include <usp10.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "fonts/ByteBoxes.h"

namespace morvane {
namespace {

// What a character is to a font: marked when it is a character of the code page that the font
// draws without ink.
enum Kind : unsigned char { Unseen, Looking, Plain, Marked };

// The kinds of every character for one font, as far as they have been looked at.
struct Kinds {
  std::vector<unsigned char> of = std::vector<unsigned char>(0x10000, Unseen);
};

// A font is known by what it was made from: the areas get a new font at each change of DPI.
std::wstring KeyOf(HFONT font) {
  LOGFONTW made = {};
  if (!font || !GetObjectW(font, sizeof made, &made)) return L"";
  std::wstring key(reinterpret_cast<const wchar_t*>(&made), sizeof made / sizeof(wchar_t));
  return key;
}

Kinds& KindsOf(HFONT font) {
  static std::map<std::wstring, Kinds> kinds;
  return kinds[KeyOf(font)];
}

// The blanks of the code page, tab and the line breaks.
constexpr bool MeantBlank(wchar_t c) {
  return c == L' ' || c == 0x3000 || c == L'\t' || c == L'\n' || c == L'\r';
}

// True when c is a character that the code page decodes to.
bool InCodePage(wchar_t c) {
  const char16_t unit = static_cast<char16_t>(c);
  const std::string bytes = AreaToAnsi(std::u16string_view(&unit, 1));
  return !bytes.empty() && bytes.size() <= 2 && AnsiToArea(bytes) == std::u16string(1, unit);
}

// Draws characters alone, as the edit control draws its lines (through the script layer, with
// the fonts linked to the area's font and the fallback fonts it takes), into a picture of its own,
// and tells whether any ink came of it.
class InkProbe {
 public:
  explicit InkProbe(HFONT font) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc_) return;
    oldFont_ = SelectObject(dc_, font);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc_, &metrics);
    const int height = metrics.tmHeight > 0 ? metrics.tmHeight : 16;
    margin_ = height;
    width_ = (3 * Batch + 2) * height;
    height_ = 3 * height;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap_ || !bits) return;
    bits_ = static_cast<std::uint32_t*>(bits);
    oldBitmap_ = SelectObject(dc_, bitmap_);
    SetTextColor(dc_, RGB(0, 0, 0));
    SetBkMode(dc_, TRANSPARENT);
  }
  ~InkProbe() {
    if (oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (oldFont_) SelectObject(dc_, oldFont_);
    if (dc_) DeleteDC(dc_);
  }
  InkProbe(const InkProbe&) = delete;
  InkProbe& operator=(const InkProbe&) = delete;

  // For each of chars, true when it draws without ink. A character found with ink in a line of
  // them, two spaces apart, has ink; one without is drawn once more alone to be sure. False
  // also when the picture could not be had: then nothing is marked that was not before.
  std::vector<bool> DrawNoInk(const std::vector<wchar_t>& chars) {
    std::vector<bool> none(chars.size(), false);
    if (!bits_) return none;
    for (std::size_t first = 0; first < chars.size(); first += Batch) {
      const std::size_t count = std::min<std::size_t>(Batch, chars.size() - first);
      std::wstring line;
      for (std::size_t i = 0; i < count; ++i) {
        if (i) line += L"  ";
        line += chars[first + i];
      }
      std::vector<bool> inked(count, false);
      SCRIPT_STRING_ANALYSIS analysis = Draw(line);
      if (analysis) {
        const SIZE* size = ScriptString_pSize(analysis);
        if (size && size->cx + 2 * margin_ <= width_) {
          for (std::size_t i = 0; i < count; ++i) {
            int x0 = 0, x1 = 0;
            const int at = static_cast<int>(3 * i);
            if (SUCCEEDED(ScriptStringCPtoX(analysis, at, FALSE, &x0)) &&
                SUCCEEDED(ScriptStringCPtoX(analysis, at, TRUE, &x1)))
              inked[i] = InkBetween(margin_ + std::min(x0, x1) - 1, margin_ + std::max(x0, x1) + 1);
          }
        }
        ScriptStringFree(&analysis);
      }
      for (std::size_t i = 0; i < count; ++i)
        none[first + i] = !inked[i] && DrawsNoInk(chars[first + i]);
    }
    return none;
  }

 private:
  static constexpr std::size_t Batch = 24;

  // Draws text on a clean picture as the edit control draws a line; the analysis for its
  // places, or null when the script layer could not take it (then drawn plainly).
  SCRIPT_STRING_ANALYSIS Draw(const std::wstring& text) {
    std::fill(bits_, bits_ + static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_),
              0xFFFFFFu);
    SCRIPT_STRING_ANALYSIS analysis = nullptr;
    const int length = static_cast<int>(text.size());
    if (SUCCEEDED(ScriptStringAnalyse(dc_, text.data(), length, 2 * length + 16, -1,
                                      SSA_GLYPHS | SSA_FALLBACK | SSA_LINK, 0, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, &analysis))) {
      ScriptStringOut(analysis, margin_, margin_, 0, nullptr, 0, 0, FALSE);
    } else {
      analysis = nullptr;
      ExtTextOutW(dc_, margin_, margin_, 0, nullptr, text.data(), static_cast<UINT>(length),
                  nullptr);
    }
    GdiFlush();
    return analysis;
  }

  // True when any pixel of the columns from x0 to x1 is not white.
  bool InkBetween(int x0, int x1) const {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width_);
    for (int y = 0; y < height_; ++y) {
      const std::uint32_t* row = bits_ + static_cast<std::size_t>(y) * width_;
      for (int x = x0; x < x1; ++x)
        if ((row[x] & 0xFFFFFFu) != 0xFFFFFFu) return true;
    }
    return false;
  }

  bool DrawsNoInk(wchar_t c) {
    SCRIPT_STRING_ANALYSIS analysis = Draw(std::wstring(1, c));
    if (analysis) ScriptStringFree(&analysis);
    return !InkBetween(0, width_);
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ oldFont_ = nullptr, oldBitmap_ = nullptr;
  std::uint32_t* bits_ = nullptr;
  int width_ = 0, height_ = 0, margin_ = 0;
};

// The area's text as last seen, the font it was looked at in, and whether any character of it
// needs a mark.
struct Seen {
  bool valid = false;
  bool any = false;
  HFONT font = nullptr;
  Kinds* kinds = nullptr;
  std::wstring text;
};
std::map<HWND, Seen> seen;

bool IsMarked(wchar_t c, const Kinds& kinds) {
  return NeedsMark(c) || kinds.of[static_cast<char16_t>(c)] == Marked;
}

const Seen& SeenOf(HWND area) {
  Seen& s = seen[area];
  const auto font = reinterpret_cast<HFONT>(SendMessageW(area, WM_GETFONT, 0, 0));
  if (s.valid && s.font == font) return s;
  if (!s.valid) {
    const int length = GetWindowTextLengthW(area);
    s.text.assign(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = length > 0 ? GetWindowTextW(area, s.text.data(), length + 1) : 0;
    s.text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  }
  s.font = font;
  s.kinds = &KindsOf(font);
  Kinds& k = *s.kinds;
  s.any = false;
  std::vector<wchar_t> unseen;
  for (const wchar_t c : s.text) {
    if (NeedsMark(c)) {
      s.any = true;
      continue;
    }
    unsigned char& kind = k.of[static_cast<char16_t>(c)];
    if (kind == Marked) s.any = true;
    if (kind == Unseen) {
      kind = Looking;
      unseen.push_back(c);
    }
  }
  std::vector<wchar_t> looked;
  for (const wchar_t c : unseen) {
    if (!MeantBlank(c) && InCodePage(c))
      looked.push_back(c);
    else
      k.of[static_cast<char16_t>(c)] = Plain;
  }
  if (!looked.empty()) {
    InkProbe probe(font);
    const std::vector<bool> none = probe.DrawNoInk(looked);
    for (std::size_t i = 0; i < looked.size(); ++i) {
      k.of[static_cast<char16_t>(looked[i])] = none[i] ? Marked : Plain;
      s.any = s.any || none[i];
    }
  }
  s.valid = true;
  return s;
}

void Fill(HDC dc, int x0, int y0, int x1, int y1, HBRUSH brush) {
  const RECT r = {x0, y0, x1, y1};
  FillRect(dc, &r, brush);
}

void DrawDigit(HDC dc, unsigned digit, int x, int y, int unit, HBRUSH brush) {
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      if (fonts::DigitRows[digit][row] & (4u >> col))
        Fill(dc, x + col * unit, y + row * unit, x + (col + 1) * unit, y + (row + 1) * unit, brush);
}

// A frame around the digits of bytes, in the cell from x to x + width, y to y + height; two
// digits in a row, four in two rows. Without room, a bar.
void DrawMark(HDC dc, const std::string& bytes, int x, int y, int width, int height, HBRUSH ink) {
  if (width < 8) {
    Fill(dc, x - 1, y + 1, x + 1, y + height - 1, ink);
    return;
  }
  const int left = x, right = x + width - 1, top = y + 1, bottom = y + height - 1;
  Fill(dc, left, top, right, top + 1, ink);
  Fill(dc, left, bottom - 1, right, bottom, ink);
  Fill(dc, left, top, left + 1, bottom, ink);
  Fill(dc, right - 1, top, right, bottom, ink);
  const int rows = bytes.size() > 1 ? 2 : 1;
  const int digitsHeight = rows * 5 + (rows - 1);
  int rowTop = top + ((bottom - top) - digitsHeight) / 2;
  const int digitsLeft = left + ((right - left) - 7) / 2;
  for (int r = 0; r < rows; ++r) {
    const auto byte = static_cast<unsigned char>(bytes[static_cast<std::size_t>(r)]);
    DrawDigit(dc, byte >> 4, digitsLeft, rowTop, 1, ink);
    DrawDigit(dc, byte & 15, digitsLeft + 4, rowTop, 1, ink);
    rowTop += 6;
  }
}

}  // namespace

void ForgetMarks(HWND area) {
  seen.erase(area);
}

void DrawMarks(HWND area) {
  const Seen& text = SeenOf(area);
  if (!text.any) return;
  RECT client = {};
  GetClientRect(area, &client);
  HDC dc = GetDC(area);
  if (!dc) return;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(area, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const int height = metrics.tmHeight > 0 ? metrics.tmHeight : 13;
  HBRUSH ink = GetSysColorBrush(COLOR_WINDOWTEXT);
  const auto lines = static_cast<int>(SendMessageW(area, EM_GETLINECOUNT, 0, 0));
  for (auto line = static_cast<int>(SendMessageW(area, EM_GETFIRSTVISIBLELINE, 0, 0)); line < lines;
       ++line) {
    const auto start = static_cast<int>(SendMessageW(area, EM_LINEINDEX, line, 0));
    if (start < 0) break;
    const auto length = static_cast<int>(SendMessageW(area, EM_LINELENGTH, start, 0));
    const LRESULT first = SendMessageW(area, EM_POSFROMCHAR, start, 0);
    if (first != -1 && static_cast<short>(HIWORD(first)) > client.bottom) break;
    for (int i = start; i < start + length && i < static_cast<int>(text.text.size()); ++i) {
      const wchar_t c = text.text[static_cast<std::size_t>(i)];
      if (!IsMarked(c, *text.kinds)) continue;
      const LRESULT at = SendMessageW(area, EM_POSFROMCHAR, i, 0);
      if (at == -1) continue;
      const int x = static_cast<short>(LOWORD(at)), y = static_cast<short>(HIWORD(at));
      if (x < -40 || x > client.right || y > client.bottom) continue;
      const LRESULT after = SendMessageW(area, EM_POSFROMCHAR, i + 1, 0);
      int width = after == -1 ? 0 : static_cast<short>(LOWORD(after)) - x;
      if (width < 0 || width > 4 * height) width = 0;
      const char16_t unit = static_cast<char16_t>(c);
      DrawMark(dc, AreaToAnsi(std::u16string_view(&unit, 1)), x, y, width, height, ink);
    }
  }
  SelectObject(dc, oldFont);
  ReleaseDC(area, dc);
}

}  // namespace morvane
