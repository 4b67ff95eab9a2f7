#include "win32/Marks.h"

#include <map>
#include <string>

#include "codepage/CodePage.h"

namespace morvane {
namespace {

// The area's text as last seen, and whether any character of it needs a mark.
struct Seen {
  bool valid = false;
  bool any = false;
  std::wstring text;
};
std::map<HWND, Seen> seen;

const Seen& SeenOf(HWND area) {
  Seen& s = seen[area];
  if (s.valid) return s;
  const int length = GetWindowTextLengthW(area);
  s.text.assign(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int got = length > 0 ? GetWindowTextW(area, s.text.data(), length + 1) : 0;
  s.text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  s.any = false;
  for (const wchar_t c : s.text)
    if (NeedsMark(c)) {
      s.any = true;
      break;
    }
  s.valid = true;
  return s;
}

// Rows from the top of the 3 x 5 digit pattern, bit 2 the leftmost column.
constexpr unsigned char Digits[16][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2},
    {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}, {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6},
    {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 7, 4, 7}, {7, 4, 6, 4, 4},
};

void Fill(HDC dc, int x0, int y0, int x1, int y1, HBRUSH brush) {
  const RECT r = {x0, y0, x1, y1};
  FillRect(dc, &r, brush);
}

void DrawDigit(HDC dc, unsigned digit, int x, int y, int unit, HBRUSH brush) {
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      if (Digits[digit][row] & (4u >> col))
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
      if (!NeedsMark(c)) continue;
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
