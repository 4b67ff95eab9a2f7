// Bit-stream Base64: the standard alphabet without padding on output; on input "=" is the
// value 64 and the first byte outside the alphabet ends decoding.
#include <cstring>

#include "convbase/CheckedScan.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"

namespace morvane {

namespace {

struct BitTables {
  std::int8_t value[256];  // position in BitStreamAlphabet, or -1
  // One byte of output per 16-bit lane; the values of a group of four characters add up to
  // the three bytes of the group, each taken mod 256. Bit 48 marks a foreign byte.
  std::uint64_t lane[4][256];
};

constexpr std::uint64_t kForeign = std::uint64_t{1} << 48;

const BitTables& Tables() {
  static const BitTables t = [] {
    BitTables b{};
    for (auto& v : b.value) v = -1;
    for (std::size_t j = 0; j < BitStreamAlphabet.size(); ++j)
      b.value[static_cast<unsigned char>(BitStreamAlphabet[j])] = static_cast<std::int8_t>(j);
    for (unsigned c = 0; c < 256; ++c) {
      if (b.value[c] < 0) {
        for (auto& l : b.lane) l[c] = kForeign;
        continue;
      }
      std::uint64_t v = static_cast<std::uint64_t>(b.value[c]);
      b.lane[0][c] = v << 2;
      b.lane[1][c] = (v >> 4) | ((v & 15) << 20);
      b.lane[2][c] = ((v >> 2) << 16) | ((v & 3) << 38);
      b.lane[3][c] = v << 32;
    }
    return b;
  }();
  return t;
}

}  // namespace

bool BitStreamBase64Decoder::AllInAlphabet(const char* in, std::size_t n) {
  return detail::AllIn(detail::kBitStreamSet, in, n);
}

std::size_t BitStreamBase64Decoder::Feed(const char* in, std::size_t n, char* out) {
  if (stopped_) return 0;
  const auto& t = Tables();
  const detail::BitStreamBlocks blocks = detail::BitStreamDecodeBlocks();
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  for (;;) {
    if (phase_ == 0) {
      // Blocks in vector registers where the processor has them, and after each block that
      // they leave (one with a "=" or a foreign byte) one block's groups by the tables; without
      // them, every group by the tables.
      for (;;) {
        if (blocks) {
          const std::size_t k =
              blocks(reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p), w);
          p += k;
          w += k / 4 * 3;
        }
        const unsigned char* stop = blocks && end - p > 32 ? p + 32 : end;
        while (stop - p >= 4) {
          std::uint64_t x = t.lane[0][p[0]] + t.lane[1][p[1]] + t.lane[2][p[2]] + t.lane[3][p[3]];
          if (x >> 48) break;
          w[0] = static_cast<char>(x);
          w[1] = static_cast<char>(x >> 16);
          w[2] = static_cast<char>(x >> 32);
          w += 3;
          p += 4;
        }
        if (stop - p >= 4 || end - p < 4) break;  // a foreign byte ahead, or no whole group left
      }
    }
    if (p == end) break;
    int v = t.value[*p++];
    if (v < 0) {
      stopped_ = true;
      break;
    }
    acc_ = acc_ * 64 + static_cast<std::uint32_t>(v);
    switch (phase_) {
      case 0:
        phase_ = 1;
        break;
      case 1:
        *w++ = static_cast<char>(acc_ >> 4);
        acc_ &= 15;
        phase_ = 2;
        break;
      case 2:
        *w++ = static_cast<char>(acc_ >> 2);
        acc_ &= 3;
        phase_ = 3;
        break;
      default:
        *w++ = static_cast<char>(acc_);
        acc_ = 0;
        phase_ = 0;
        break;
    }
  }
  return static_cast<std::size_t>(w - out);
}

std::string BytesToBase64(const std::uint8_t* bytes, std::int64_t count) {
  if (count <= 0) return {};
  return TextToBase64(
      std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(count)));
}

std::string TextToBase64(std::string_view text) {
  BitStreamBase64Encoder enc;
  std::string out(Base64AlphabetEncoder::EncodedSize(text.size(), false, 0), '\0');
  if (out.empty()) return out;
  std::size_t n = enc.Feed(text.data(), text.size(), out.data());
  enc.Finish(out.data() + n);
  return out;
}

std::string Base64ToText(std::string_view text) {
  BitStreamBase64Decoder dec;
  std::string out((3 * text.size()) / 4, '\0');
  std::size_t n = dec.Feed(text.data(), text.size(), out.data());
  out.resize(n);
  return out;
}

std::int64_t Base64ToBytes(std::string_view text, std::uint8_t* buffer, std::int64_t count) {
  if (count <= 0 || static_cast<std::uint64_t>(count) > text.size()) return 0;
  auto n = static_cast<std::size_t>(count);
  if (!BitStreamBase64Decoder::AllInAlphabet(text.data(), n)) return 0;
  BitStreamBase64Decoder dec;
  return static_cast<std::int64_t>(dec.Feed(text.data(), n, reinterpret_cast<char*>(buffer)));
}

}  // namespace morvane
