// The units' codecs as stages: the cores of ConvBaseCores.h and CodePage.h, the Base64
// decoder that holds back a trailing run, RC4, the XOR scrambler, NOT, hexadecimal pairs and
// the two digests.
//
// Internal to the command layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "commands/Stages.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"
#include "crypto/CRC32.h"
#include "crypto/MD5.h"
#include "crypto/RC4.h"
#include "crypto/UEncrypt.h"

namespace morvane {

// "CRC32 : " and the value in 16 upper-case hexadecimal digits.
inline std::string Crc32ResultText(std::uint32_t crc) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llX", static_cast<unsigned long long>(crc));
  return "CRC32 : " + std::string(digits, 16);
}

namespace pipeline {

// Held bytes one Release step decodes, and the most it writes.
constexpr std::size_t kReleaseChars = 256 * 1024;
constexpr std::size_t kReleaseBound = Base64AlphabetDecoder::ReleaseBound(kReleaseChars);

// A codec core of ConvBaseCores.h or CodePage.h as a stage.
template <class Core>
class CoreStage final : public Stage {
 public:
  template <class... Args>
  explicit CoreStage(Args&&... args) : core_(std::forward<Args>(args)...) {}
  std::size_t FeedBound(std::size_t n) const override { return core_.FeedBound(n); }
  std::size_t FinishBound() const override { return static_cast<std::size_t>(core_.FinishBound()); }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return core_.Feed(in, n, out);
  }
  std::size_t Finish(char* out) override { return core_.Finish(out); }
  void Prepare(std::size_t n) override {
    if constexpr (requires(std::size_t k) { Core::Prepare(k); }) Core::Prepare(n);
  }
  bool Refused() const override {
    if constexpr (requires(const Core& c) { c.Malformed(); })
      return core_.Malformed();
    else
      return false;
  }

 private:
  Core core_;
};

// The alphabet Base64 decoder holds back a run of ignore-set bytes that may turn out to be
// trailing; once a piece shows that it is not, the run goes out in bounded steps.
class Base64DecodeStage final : public Stage {
 public:
  explicit Base64DecodeStage(const AlphabetDecoding& decoding) : core_(decoding) {}
  std::size_t FeedBound(std::size_t n) const override { return core_.FeedBound(n); }
  std::size_t FinishBound() const override { return core_.FinishBound(); }
  // A piece of ignore-set bytes only is added to the held run and writes nothing.
  std::size_t PieceBound(const char* in, std::size_t n) const override {
    return core_.EndsHeldRun(in, n) ? core_.FeedBound(n) : 0;
  }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return core_.Feed(in, n, out);
  }
  std::size_t Finish(char* out) override { return core_.Finish(out); }
  bool Releases(const char* in, std::size_t n) const override {
    return core_.Held() > 0 && core_.EndsHeldRun(in, n);
  }
  std::size_t ReleaseBound() const override { return kReleaseBound; }
  std::size_t Release(char* out, bool& more) override {
    const std::size_t m = core_.ReleaseHeld(kReleaseChars, out);
    more = core_.Held() > 0;
    return m;
  }

 private:
  Base64AlphabetDecoder core_;
};

inline const std::uint8_t* Bytes(const char* p) {
  return reinterpret_cast<const std::uint8_t*>(p);
}
inline std::uint8_t* Bytes(char* p) {
  return reinterpret_cast<std::uint8_t*>(p);
}

class Rc4Stage final : public Stage {
 public:
  explicit Rc4Stage(const Settings& s)
      : stream_(s.rc4Key.data(), static_cast<std::int32_t>(s.rc4Key.size())) {}
  std::size_t FeedBound(std::size_t n) const override { return n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    stream_.Crypt(Bytes(in), Bytes(out), static_cast<std::int64_t>(n));
    return n;
  }

 private:
  Rc4Stream stream_;
};

class XorEncodeStage final : public Stage {
 public:
  XorEncodeStage(std::uint16_t key, bool hex) : xor_(key), hex_(hex) {}
  std::size_t FeedBound(std::size_t n) const override { return hex_ ? 2 * n : n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    if (hex_) return static_cast<std::size_t>(xor_.ProcessToHex(Bytes(in), n, out) - out);
    xor_.Process(Bytes(in), Bytes(out), n);
    return n;
  }

 private:
  XorEncoder xor_;
  bool hex_;
};

class XorDecodeStage final : public Stage {
 public:
  explicit XorDecodeStage(std::uint16_t key) : xor_(key) {}
  std::size_t FeedBound(std::size_t n) const override { return n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    xor_.Process(Bytes(in), Bytes(out), n);
    return n;
  }

 private:
  XorDecoder xor_;
};

class NotHexStage final : public Stage {
 public:
  std::size_t FeedBound(std::size_t n) const override { return 2 * n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return static_cast<std::size_t>(WriteNotHex(Bytes(in), n, out) - out);
  }
};

// Hexadecimal pairs to bytes (HexToText), or to their complements: a pair may be cut by the end
// of a piece; an odd last character is dropped; a bad pair raises HexToText's conversion error.
class HexPairsStage final : public Stage {
 public:
  explicit HexPairsStage(bool complement = false) : complement_(complement) {}
  std::size_t FeedBound(std::size_t n) const override { return n / 2 + 1; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    return Run(in, n, Bytes(out));
  }
  // Feed that writes nothing (out null): raises what Feed of the same piece raises.
  void Scan(const char* in, std::size_t n) { Run(in, n, nullptr); }
  std::size_t Finish(char*) override {
    held_ = false;
    return 0;
  }

 private:
  std::size_t Run(const char* in, std::size_t n, std::uint8_t* out) {
    const char* p = in;
    const char* end = in + n;
    std::uint8_t* w = out;
    std::uint8_t dropped;
    if (held_ && p != end) {
      const char pair[2] = {first_, *p++};
      if (Read(pair, 1, out ? w : &dropped) != 1) ThrowBadHexPair(pair[0], pair[1]);
      if (out) ++w;
      held_ = false;
    }
    const std::size_t pairs = static_cast<std::size_t>(end - p) / 2;
    const std::size_t good = out ? Read(p, pairs, w) : CountHexPairs(p, pairs);
    if (good != pairs) ThrowBadHexPair(p[2 * good], p[2 * good + 1]);
    if (out) w += pairs;
    p += 2 * pairs;
    if (p != end) {
      first_ = *p;
      held_ = true;
    }
    return static_cast<std::size_t>(w - out);
  }
  std::size_t Read(const char* hex, std::size_t pairs, std::uint8_t* out) const {
    return complement_ ? ReadNotHexPairs(hex, pairs, out) : ReadHexPairs(hex, pairs, out);
  }
  bool complement_;
  bool held_ = false;
  char first_ = 0;
};

// Encodes each piece on its own: a byte's code does not depend on its neighbours.
class CodesEncodeStage final : public Stage {
 public:
  explicit CodesEncodeStage(std::uint8_t base) : base_(base) {}
  std::size_t FeedBound(std::size_t n) const override { return 3 * n; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    const std::string codes =
        EncodeCharCodes(std::string_view(in, n), static_cast<std::int64_t>(n), base_);
    codes.copy(out, codes.size());
    return codes.size();
  }

 private:
  std::uint8_t base_;
};

// Decodes groups of width digits (base 8: 3; 16 and 32: 2), spaces skipped; the digits of a
// group cut by the end of a piece wait for the next one, and those short of a group at the end
// are dropped.
class CodesDecodeStage final : public Stage {
 public:
  explicit CodesDecodeStage(std::uint8_t base) : base_(base), width_(base == 8 ? 3 : 2) {}
  std::size_t FeedBound(std::size_t n) const override { return (n + width_) / width_; }
  std::size_t Feed(const char* in, std::size_t n, char* out) override {
    digits_ += StripSpaces(std::string_view(in, n));
    const std::size_t whole = digits_.size() / width_ * width_;
    const std::string text = DecodeCharCodes(std::string_view(digits_).substr(0, whole), base_);
    text.copy(out, text.size());
    digits_.erase(0, whole);
    return text.size();
  }
  std::size_t Finish(char*) override {
    digits_.clear();
    return 0;
  }

 private:
  std::uint8_t base_;
  std::size_t width_;
  std::string digits_;
};

class Md5Stage final : public Stage {
 public:
  Md5Stage() { DigestStart(state_); }
  std::size_t FeedBound(std::size_t) const override { return 0; }
  std::size_t FinishBound() const override { return 32; }
  std::size_t Feed(const char* in, std::size_t n, char*) override {
    DigestAdd(state_, in, n);
    return 0;
  }
  std::size_t Finish(char* out) override {
    Digest digest{};
    DigestFinish(state_, digest);
    const std::string hex = DigestToHex(digest);
    hex.copy(out, hex.size());
    return hex.size();
  }

 private:
  DigestState state_;
};

class Crc32Stage final : public Stage {
 public:
  std::size_t FeedBound(std::size_t) const override { return 0; }
  std::size_t FinishBound() const override { return 24; }
  std::size_t Feed(const char* in, std::size_t n, char*) override {
    crc_ = Crc32Update(crc_, in, n);
    return 0;
  }
  std::size_t Finish(char* out) override {
    const std::string line = Crc32ResultText(crc_);
    line.copy(out, line.size());
    return line.size();
  }

 private:
  std::uint32_t crc_ = 0;
};
}  // namespace pipeline
}  // namespace morvane
