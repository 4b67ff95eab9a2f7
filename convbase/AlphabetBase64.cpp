// Base64 over a caller-given alphabet: the encoder and decoder cores and the whole-text
// operations built on them.
#include <cstring>

#include "ConvBaseX.h"

namespace morvane {

namespace {

constexpr int kEncodeAssertLine = 571;
constexpr int kDecodeAssertLine = 640;

void CheckAlphabet(std::string_view alphabet, int line) {
  if (alphabet.size() != 64)
    throw EAssertionFailed("Alphabet must contain 64 characters.", "ConvBaseX", line);
}

void FillPairs(std::string_view alphabet, std::uint16_t* pairs) {
  for (unsigned x = 0; x < 4096; ++x) {
    char two[2] = {alphabet[x >> 6], alphabet[x & 63]};
    std::memcpy(&pairs[x], two, 2);
  }
}

const std::uint16_t* MimePairs() {
  static const auto table = [] {
    std::array<std::uint16_t, 4096> t{};
    FillPairs(MimeAlphabet, t.data());
    return t;
  }();
  return table.data();
}

// Two groups (six bytes) from an eight-byte read; only the first six bytes are used.
inline char* EncodeTwoGroups(const std::uint16_t* pairs, const unsigned char* p, char* w) {
  // Big-endian read; compilers turn this into one load and a byte swap.
  std::uint64_t x = (std::uint64_t{p[0]} << 56) | (std::uint64_t{p[1]} << 48) |
                    (std::uint64_t{p[2]} << 40) | (std::uint64_t{p[3]} << 32) |
                    (std::uint64_t{p[4]} << 24) | (std::uint64_t{p[5]} << 16) |
                    (std::uint64_t{p[6]} << 8) | std::uint64_t{p[7]};
  std::memcpy(w, &pairs[(x >> 52) & 4095], 2);
  std::memcpy(w + 2, &pairs[(x >> 40) & 4095], 2);
  std::memcpy(w + 4, &pairs[(x >> 28) & 4095], 2);
  std::memcpy(w + 6, &pairs[(x >> 16) & 4095], 2);
  return w + 8;
}

inline char* EncodeGroup(const std::uint16_t* pairs, const unsigned char* p, char* w) {
  std::uint32_t x = (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
  std::memcpy(w, &pairs[x >> 12], 2);
  std::memcpy(w + 2, &pairs[x & 4095], 2);
  return w + 4;
}

}  // namespace

// ---- Encoder ----------------------------------------------------------------------------------

Base64AlphabetEncoder::Base64AlphabetEncoder(std::string_view alphabet, bool pad,
                                             std::int32_t blockWidth, char padChar)
    : pad_(pad), blockWidth_(blockWidth), padChar_(padChar) {
  CheckAlphabet(alphabet, kEncodeAssertLine);
  std::memcpy(alphabet_, alphabet.data(), 64);
  ownTable_ = alphabet != MimeAlphabet;
  if (ownTable_) FillPairs(alphabet, ownPairs_.data());
}

const std::uint16_t* Base64AlphabetEncoder::Pairs() const {
  return ownTable_ ? ownPairs_.data() : MimePairs();
}

std::uint64_t Base64AlphabetEncoder::EncodedSize(std::uint64_t n, bool pad,
                                                 std::int32_t blockWidth) {
  if (n == 0) return 0;
  std::uint64_t len = 4 * (n / 3) + n % 3 + (n % 3 > 0 ? 1 : 0);
  if (pad && blockWidth > 1) {
    std::uint64_t r = len % static_cast<std::uint64_t>(blockWidth);
    if (r > 0) len += static_cast<std::uint64_t>(blockWidth) - r;
  }
  return len;
}

std::size_t Base64AlphabetEncoder::Feed(const char* in, std::size_t n, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* end = p + n;
  char* w = out;
  total_ += n;
  if (nHeld_ > 0) {
    while (nHeld_ < 2 && p < end) held_[nHeld_++] = *p++;
    if (p == end) return 0;
    unsigned char group[3] = {held_[0], held_[1], *p++};
    w = EncodeGroup(Pairs(), group, w);
    nHeld_ = 0;
  }
  const std::uint16_t* pairs = Pairs();
  while (end - p >= 14) {
    w = EncodeTwoGroups(pairs, p, w);
    w = EncodeTwoGroups(pairs, p + 6, w);
    p += 12;
  }
  while (end - p >= 3) {
    w = EncodeGroup(pairs, p, w);
    p += 3;
  }
  while (p < end) held_[nHeld_++] = *p++;
  return static_cast<std::size_t>(w - out);
}

std::uint64_t Base64AlphabetEncoder::FinishBound() const {
  std::uint64_t full = EncodedSize(total_, pad_, blockWidth_);
  std::uint64_t fed = 4 * ((total_ - nHeld_) / 3);
  return full - fed;
}

std::size_t Base64AlphabetEncoder::Finish(char* out) {
  char* w = out;
  if (nHeld_ == 1) {
    *w++ = alphabet_[held_[0] >> 2];
    *w++ = alphabet_[(held_[0] & 3) << 4];
  } else if (nHeld_ == 2) {
    *w++ = alphabet_[held_[0] >> 2];
    *w++ = alphabet_[((held_[0] & 3) << 4) | (held_[1] >> 4)];
    *w++ = alphabet_[(held_[1] & 15) << 2];
  }
  if (total_ > 0) {
    std::uint64_t unpadded = EncodedSize(total_, false, 0);
    std::uint64_t padCount = EncodedSize(total_, pad_, blockWidth_) - unpadded;
    std::memset(w, padChar_, padCount);
    w += padCount;
  }
  nHeld_ = 0;
  total_ = 0;
  return static_cast<std::size_t>(w - out);
}

std::string Base64EncodeWithAlphabet(std::string_view input, std::string_view alphabet, bool pad,
                                     std::int32_t blockWidth, char padChar) {
  Base64AlphabetEncoder enc(alphabet, pad, blockWidth, padChar);
  std::string out(Base64AlphabetEncoder::EncodedSize(input.size(), pad, blockWidth), '\0');
  if (out.empty()) return out;
  std::size_t n = enc.Feed(input.data(), input.size(), out.data());
  enc.Finish(out.data() + n);
  return out;
}

std::string MimeEncode(std::string_view input) {
  return Base64EncodeWithAlphabet(input, MimeAlphabet, true, 4, '=');
}

// ---- Decoder ----------------------------------------------------------------------------------

Base64AlphabetDecoder::Base64AlphabetDecoder(std::string_view alphabet, const ByteSet& ignore)
    : ignore_(ignore) {
  CheckAlphabet(alphabet, kDecodeAssertLine);
  value_.fill(0);
  for (std::size_t j = 0; j < 64; ++j)
    value_[static_cast<unsigned char>(alphabet[j])] = static_cast<std::uint8_t>(j);
  for (unsigned c = 0; c < 256; ++c) {
    std::uint32_t v = value_[c];
    t0_[c] = v << 18;
    t1_[c] = v << 12;
    t2_[c] = v << 6;
    t3_[c] = v;
  }
  bool first = true;
  for (unsigned c = 0; c < 256; ++c) {
    if (!ignore_.Contains(static_cast<std::uint8_t>(c))) continue;
    if (first) {
      uniformValue_ = value_[c];
      first = false;
    } else if (value_[c] != uniformValue_) {
      uniform_ = false;
    }
  }
}

inline char* Base64AlphabetDecoder::Step(std::uint32_t v, char* out) {
  acc_ = (acc_ << 6) | v;
  switch (++phase_) {
    case 2:
      *out++ = static_cast<char>(acc_ >> 4);
      break;
    case 3:
      *out++ = static_cast<char>(acc_ >> 2);
      break;
    case 4:
      *out++ = static_cast<char>(acc_);
      acc_ = 0;
      phase_ = 0;
      break;
    default:
      break;
  }
  return out;
}

char* Base64AlphabetDecoder::DecodeRun(const unsigned char* p, std::size_t n, char* out) {
  const unsigned char* end = p + n;
  while (phase_ != 0 && p < end) out = Step(value_[*p++], out);
  const std::uint32_t *t0 = t0_.data(), *t1 = t1_.data(), *t2 = t2_.data(), *t3 = t3_.data();
  while (end - p >= 8) {
    std::uint32_t x = t0[p[0]] | t1[p[1]] | t2[p[2]] | t3[p[3]];
    std::uint32_t y = t0[p[4]] | t1[p[5]] | t2[p[6]] | t3[p[7]];
    out[0] = static_cast<char>(x >> 16);
    out[1] = static_cast<char>(x >> 8);
    out[2] = static_cast<char>(x);
    out[3] = static_cast<char>(y >> 16);
    out[4] = static_cast<char>(y >> 8);
    out[5] = static_cast<char>(y);
    out += 6;
    p += 8;
  }
  while (p < end) out = Step(value_[*p++], out);
  return out;
}

char* Base64AlphabetDecoder::DecodeRepeated(std::uint32_t v, std::size_t n, char* out) {
  while (phase_ != 0 && n > 0) {
    out = Step(v, out);
    --n;
  }
  std::uint32_t x = (v << 18) | (v << 12) | (v << 6) | v;
  for (; n >= 4; n -= 4) {
    out[0] = static_cast<char>(x >> 16);
    out[1] = static_cast<char>(x >> 8);
    out[2] = static_cast<char>(x);
    out += 3;
  }
  for (; n > 0; --n) out = Step(v, out);
  return out;
}

std::size_t Base64AlphabetDecoder::Feed(const char* in, std::size_t n, char* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  std::size_t trailing = 0;
  while (trailing < n && ignore_.Contains(p[n - 1 - trailing])) ++trailing;
  if (trailing == n) {
    held_ += n;
    if (!uniform_) heldBytes_.append(in, n);
    return 0;
  }
  char* w = out;
  if (held_ > 0) w += ReleaseHeld(held_, w);
  w = DecodeRun(p, n - trailing, w);
  held_ = trailing;
  if (!uniform_) heldBytes_.assign(in + n - trailing, trailing);
  return static_cast<std::size_t>(w - out);
}

bool Base64AlphabetDecoder::EndsHeldRun(const char* in, std::size_t n) const {
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  // From the end: a piece usually ends in data.
  for (std::size_t i = n; i > 0; --i)
    if (!ignore_.Contains(p[i - 1])) return true;
  return false;
}

std::size_t Base64AlphabetDecoder::ReleaseHeld(std::size_t maxChars, char* out) {
  const std::size_t k = maxChars < held_ ? maxChars : held_;
  char* w;
  if (uniform_) {
    w = DecodeRepeated(uniformValue_, k, out);
  } else {
    const auto* run = reinterpret_cast<const unsigned char*>(heldBytes_.data());
    w = DecodeRun(run + (heldBytes_.size() - held_), k, out);
  }
  held_ -= k;
  if (held_ == 0) heldBytes_.clear();
  return static_cast<std::size_t>(w - out);
}

std::size_t Base64AlphabetDecoder::Finish(char* out) {
  std::size_t written = 0;
  if (held_ == 0 && phase_ != 0) {
    auto pending = static_cast<std::uint8_t>(acc_ << (2 * phase_));
    if (pending != 0) {
      *out = static_cast<char>(pending);
      written = 1;
    }
  }
  held_ = 0;
  heldBytes_.clear();
  acc_ = 0;
  phase_ = 0;
  return written;
}

std::string Base64DecodeWithAlphabet(std::string_view input, std::string_view alphabet,
                                     const ByteSet& ignore) {
  Base64AlphabetDecoder dec(alphabet, ignore);
  std::size_t m = input.size();
  while (m > 0 && ignore.Contains(static_cast<std::uint8_t>(input[m - 1]))) --m;
  if (m == 0) return {};
  std::string out((3 * m) / 4 + 1, '\0');
  std::size_t n = dec.Feed(input.data(), input.size(), out.data());
  n += dec.Finish(out.data() + n);
  out.resize(n);
  return out;
}

std::string MimeDecode(std::string_view input) {
  ByteSet ignore;
  ignore.Add('=');
  return Base64DecodeWithAlphabet(input, MimeAlphabet, ignore);
}

std::string XXDecode(std::string_view input) {
  return Base64DecodeWithAlphabet(input, XxAlphabet, ByteSet{});
}

}  // namespace morvane
