// Commands run over an input read in pieces, with their result written in pieces.
//
// For every command that can be worked through piece by piece, RunStreamed gives exactly the
// outcome of CommandLayer::Run on the whole text, while holding only a few pieces in memory.
// Where nothing may be written unless the whole text passes a check, a rewindable source is
// read twice (check, then convert) and any other source is read whole first.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include "commands/Commands.h"

namespace morvane {

// Where the input comes from. Read and Rewind report failures by throwing.
class Source {
 public:
  virtual ~Source() = default;
  // Reads up to n bytes into buffer; returns how many, 0 only at the end of the input.
  virtual std::size_t Read(char* buffer, std::size_t n) = 0;
  // Goes back to the start of the input; false when the source cannot.
  virtual bool Rewind() = 0;
};

// Where the result goes, piece by piece. Write reports failures by throwing.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(const char* data, std::size_t n) = 0;
};

// True for the commands that RunStreamed works through in pieces.
bool IsStreamed(const Button& button);

inline constexpr std::size_t DefaultPieceSize = 256 * 1024;

// Runs a command of IsStreamed. A Write outcome has been written to sink and comes back with an
// empty text; any other outcome comes back as CommandLayer::Run gives it, with nothing written.
// The RC4 encode runs under a state keyed from settings, as CommandLayer's is before every
// encode.
Outcome RunStreamed(const Button& button, const Settings& settings, Source& source, Sink& sink,
                    std::size_t pieceSize = DefaultPieceSize);

}  // namespace morvane
