#include "commands/Streaming.h"

#include <memory>
#include <optional>
#include <utility>

#include "commands/Pipeline.h"

namespace morvane {
namespace pipeline {
namespace {

// Fills the buffer as far as the input goes; returns the bytes read.
std::size_t ReadPiece(Source& source, Buffer& buffer) {
  std::size_t n = 0;
  while (n < buffer.size()) {
    const std::size_t k = source.Read(buffer.data() + n, buffer.size() - n);
    if (k == 0) break;
    n += k;
  }
  return n;
}

// Collects a result that may only be written once the whole input has passed its check.
class HeldSink final : public Sink {
 public:
  void Write(const char* data, std::size_t n) override { text.insert(text.end(), data, data + n); }
  Buffer text;
};

// Converts the pieces of the source, starting with the n bytes already in piece. With a check,
// every piece is checked before it is converted, and the first failure ends the conversion.
std::optional<Outcome> Convert(Stage& stage, Check* check, Source& source, Buffer& piece,
                               std::size_t n, Sink& sink) {
  Buffer out;
  auto reserve = [&](std::size_t bound) {
    if (out.size() < bound) out.resize(bound);
  };
  for (;;) {
    if (check) {
      if (std::optional<Outcome> failed = check->Feed(piece.data(), n)) return failed;
    }
    if (stage.Releases(piece.data(), n)) {
      reserve(kReleaseBound);
      for (bool more = true; more;) {
        const std::size_t m = stage.Release(out.data(), more);
        if (m) sink.Write(out.data(), m);
      }
    }
    reserve(stage.PieceBound(piece.data(), n));
    const std::size_t m = stage.Feed(piece.data(), n, out.data());
    if (m) sink.Write(out.data(), m);
    if (n < piece.size()) break;
    n = ReadPiece(source, piece);
    if (n == 0) break;
  }
  if (check) {
    if (std::optional<Outcome> failed = check->Finish()) return failed;
  }
  reserve(stage.FinishBound());
  const std::size_t m = stage.Finish(out.data());
  if (m) sink.Write(out.data(), m);
  return std::nullopt;
}

}  // namespace

Outcome RunWhole(const Operation& op, Area writes, const Settings& settings,
                 std::string_view text) {
  if (!op.answer.empty())
    return Outcome{Outcome::Kind::Message, Area::None, std::string(op.answer)};
  if (op.emptyCheck && text.empty())
    return Outcome{Outcome::Kind::Message, Area::None, std::string(InputMissingMessage)};
  if (op.validBase != 0) {
    const bool valid =
        op.codes ? IsValidCode(text, op.validBase) : IsValidNumber(text, op.validBase);
    if (!valid) return Outcome{Outcome::Kind::Message, Area::None, std::string(op.validMessage)};
  }
  if (!op.pipeline && !op.whole) return {};
  try {
    if (op.whole) return Outcome{Outcome::Kind::Write, writes, op.whole(text, settings)};
    if (op.wholeCheck) {
      const std::unique_ptr<Check> check = op.wholeCheck(writes);
      if (std::optional<Outcome> failed = check->Feed(text.data(), text.size())) return *failed;
      if (std::optional<Outcome> failed = check->Finish()) return *failed;
    }
    // The pipeline over the text as its only piece.
    const std::unique_ptr<Stage> stage = op.pipeline(settings);
    std::string out(stage->PieceBound(text.data(), text.size()), '\0');
    std::size_t m = stage->Feed(text.data(), text.size(), out.data());
    out.resize(m + stage->FinishBound());
    m += stage->Finish(out.data() + m);
    out.resize(m);
    return Outcome{Outcome::Kind::Write, writes, std::move(out)};
  } catch (const Exception& e) {
    return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
  }
}

}  // namespace pipeline

bool IsStreamed(const Button& button) {
  return button.action == Action::Command && button.operation->pipeline;
}

Outcome RunStreamed(const Button& button, const Settings& settings, Source& source, Sink& sink,
                    std::size_t pieceSize) {
  using namespace pipeline;
  Buffer piece(pieceSize == 0 ? 1 : pieceSize);
  std::size_t n = ReadPiece(source, piece);
  if (button.emptyCheck && n == 0)
    return Outcome{Outcome::Kind::Message, Area::None, std::string(InputMissingMessage)};

  const Outcome written{Outcome::Kind::Write, button.writes, {}};
  const std::unique_ptr<Stage> stage = button.operation->pipeline(settings);
  const std::unique_ptr<Check> check = button.operation->MakeCheck(button.writes);
  try {
    if (!check) {
      Convert(*stage, nullptr, source, piece, n, sink);
      return written;
    }
    if (n == piece.size() && source.Rewind()) {
      // A file: check all of it first, then read it again to convert it.
      while ((n = ReadPiece(source, piece)) != 0) {
        if (std::optional<Outcome> failed = check->Feed(piece.data(), n)) return *failed;
        if (n < piece.size()) break;
      }
      if (std::optional<Outcome> failed = check->Finish()) return *failed;
      if (!source.Rewind()) throw std::runtime_error("the input cannot be read a second time");
      n = ReadPiece(source, piece);
      Convert(*stage, nullptr, source, piece, n, sink);
      return written;
    }
    // Input that can be read only once, or that fits in one piece: check and convert in one
    // pass, holding the result back until the whole input has passed.
    HeldSink held;
    if (std::optional<Outcome> failed = Convert(*stage, check.get(), source, piece, n, held))
      return *failed;
    sink.Write(held.text.data(), held.text.size());
    return written;
  } catch (const Exception& e) {
    // Reached only when a file changed between the check and the conversion.
    return Outcome{Outcome::Kind::Error, Area::None, ErrorText(e.Message())};
  }
}

}  // namespace morvane
