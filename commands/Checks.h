// Checks that a whole input must pass before anything of a checked decoder's result is
// written, judged piece by piece.
//
// Internal to the command layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "codepage/CodePage.h"
#include "commands/Adapters.h"
#include "commands/Basics.h"
#include "convbase/ConvBaseCores.h"
#include "convbase/ConvBaseX.h"

namespace morvane {
namespace pipeline {

// A check that the whole text must pass before anything is written; Feed gives the outcome
// that ends the command at the first piece that fails.
class Check {
 public:
  virtual ~Check() = default;
  virtual std::optional<Outcome> Feed(const char* in, std::size_t n) = 0;
  // After the last piece.
  virtual std::optional<Outcome> Finish() { return std::nullopt; }
  // As Stage::Prepare: makes ahead what Feed of pieces of up to n bytes would make.
  virtual void Prepare(std::size_t) {}
};

// IsValidCode judges every character on its own, so the pieces may be judged one by one.
class CodeCheck final : public Check {
 public:
  CodeCheck(std::uint8_t base, std::string_view message) : base_(base), message_(message) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    if (IsValidCode(std::string_view(in, n), base_)) return std::nullopt;
    return Outcome{Outcome::Kind::Message, Area::None, std::string(message_)};
  }

 private:
  std::uint8_t base_;
  std::string_view message_;
};

// Base64ToBytes writes nothing when any character lies outside its alphabet.
class AlphabetCheck final : public Check {
 public:
  explicit AlphabetCheck(Area writes) : writes_(writes) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    if (BitStreamBase64Decoder::AllInAlphabet(in, n)) return std::nullopt;
    return Outcome{Outcome::Kind::Write, writes_, {}};
  }

 private:
  Area writes_;
};

// HexToText returns no partial result: the first bad pair is the outcome.
class HexCheck final : public Check {
 public:
  explicit HexCheck(Area) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    try {
      pairs_.Scan(in, n);
    } catch (const Exception& e) {
      return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
    }
    return std::nullopt;
  }

 private:
  HexPairsStage pairs_;
};

// Utf8ToAnsi gives the empty text for malformed UTF-8 (after UrlDecode).
class Utf8Check final : public Check {
 public:
  explicit Utf8Check(Area writes) : writes_(writes) {}
  std::optional<Outcome> Feed(const char* in, std::size_t n) override {
    utf8_.Scan(in, n);
    return Verdict();
  }
  std::optional<Outcome> Finish() override {
    utf8_.Finish(nullptr);  // writes nothing
    return Verdict();
  }
  void Prepare(std::size_t n) override { UrlUtf8ToAnsiDecoder::Prepare(n); }

 private:
  std::optional<Outcome> Verdict() const {
    if (!utf8_.Malformed()) return std::nullopt;
    return Outcome{Outcome::Kind::Write, writes_, {}};
  }
  Area writes_;
  UrlUtf8ToAnsiDecoder utf8_;
};
}  // namespace pipeline
}  // namespace morvane
