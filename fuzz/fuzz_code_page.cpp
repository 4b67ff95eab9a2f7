// The code page conversions both ways on any bytes. ANSI to UTF-8 always gives well-formed
// UTF-8 and, read back, the same bytes with "?" where a byte began no character; UTF-8 to ANSI
// gives the empty text exactly for malformed input and, read back, the same characters with
// "?" where the code page lacks one. The one-pass percent-encoded UTF-8 encoder (both paths)
// and decoder, in pieces, against the two steps they stand for, and the decoder's check on
// every path against the decoder; all of it on the fast loops (which a piece as short as a
// fuzzer's takes only when forced) and on the cores alone.
#include <cstdint>
#include <string>
#include <vector>

#include "codepage/CodePage.h"
#include "codepage/CodePageTesting.h"
#include "convbase/ConvBaseX.h"
#include "fuzz/FuzzSupport.h"
#include "tests/support/VectorPaths.h"

using namespace morvane;
using namespace morvane::fuzz;

namespace {

void Convert(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<char32_t> chars, back;

  std::string utf8 = AnsiToUtf8(text);
  FUZZ_CHECK(RefDecodeUtf8(utf8, &chars));
  FUZZ_CHECK(utf8.size() <= 3 * text.size());
  FUZZ_CHECK(text.empty() == utf8.empty());
  AnsiToUtf8Converter converter;
  FUZZ_CHECK(FeedInPieces(converter, text, Pieces(text.size(), static_cast<std::uint8_t>(size))) ==
             utf8);
  std::string ansi = Utf8ToAnsi(utf8);
  FUZZ_CHECK(ansi.size() == text.size());
  for (std::size_t i = 0; i < text.size(); ++i) FUZZ_CHECK(ansi[i] == text[i] || ansi[i] == '?');
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<std::uint8_t>(c) < 0x80;
  if (ascii) FUZZ_CHECK(utf8 == text);

  const std::string urlUtf8 = UrlEncode(utf8);
  int shift = 1;
  for (const kit::VectorPath path : AnsiToUrlUtf8Kernels().Paths()) {
    const kit::PathScope scope(AnsiToUrlUtf8Kernels(), path);
    AnsiToUrlUtf8Encoder encoder;
    FUZZ_CHECK(FeedInPieces(encoder, text,
                            Pieces(text.size(), static_cast<std::uint8_t>(size >> shift++))) ==
               urlUtf8);
  }
  UrlUtf8ToAnsiDecoder roundTrip;
  FUZZ_CHECK(FeedInPieces(roundTrip, urlUtf8,
                          Pieces(urlUtf8.size(), static_cast<std::uint8_t>(size >> 4))) == ansi);
  FUZZ_CHECK(!roundTrip.Malformed());
  const std::string urlDecoded = UrlDecode(text);
  const std::string twoSteps = Utf8ToAnsi(urlDecoded);
  UrlUtf8ToAnsiDecoder anyText;
  const std::string onePass =
      FeedInPieces(anyText, text, Pieces(text.size(), static_cast<std::uint8_t>(size >> 5)));
  FUZZ_CHECK(anyText.Malformed() == (twoSteps.empty() && !urlDecoded.empty()));
  if (!anyText.Malformed()) FUZZ_CHECK(onePass == twoSteps);
  // The check that writes nothing, on its block path (AVX2 and SSE2) and on the character path.
  for (const kit::VectorPath path : Utf8CheckKernels().Paths()) {
    const kit::PathScope scope(Utf8CheckKernels(), path);
    UrlUtf8ToAnsiDecoder scanned;
    const std::size_t cut = size == 0 ? 0 : data[0] % (size + 1);
    scanned.Scan(text.data(), cut);
    scanned.Scan(text.data() + cut, text.size() - cut);
    scanned.Finish(nullptr);
    FUZZ_CHECK(scanned.Malformed() == anyText.Malformed());
  }

  std::string converted = Utf8ToAnsi(text);
  Utf8ToAnsiConverter pieces;
  std::string piecewise =
      FeedInPieces(pieces, text, Pieces(text.size(), static_cast<std::uint8_t>(size >> 3)));
  FUZZ_CHECK(pieces.Malformed() == !RefDecodeUtf8(text, &chars));
  if (!pieces.Malformed()) FUZZ_CHECK(piecewise == converted);
  if (!RefDecodeUtf8(text, &chars)) {
    FUZZ_CHECK(converted.empty());
  } else {
    FUZZ_CHECK(converted.empty() == text.empty() && converted.size() <= text.size());
    FUZZ_CHECK(RefDecodeUtf8(AnsiToUtf8(converted), &back));
    FUZZ_CHECK(back.size() == chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i)
      FUZZ_CHECK(back[i] == chars[i] || back[i] == U'?');
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (const bool tables : kit::kCodePageTableChoices) {
    const kit::CodePageTablesScope scope(tables);
    Convert(data, size);
  }
  return 0;
}
