// Commands run over an input read in pieces, with their result written in pieces.
//
// For every command that can be worked through piece by piece, RunStreamed gives exactly the
// outcome of CommandLayer::Run on the whole text, while holding only a few pieces in memory.
// Where nothing may be written unless the whole text passes a check, a rewindable source is
// read twice (check, then convert); the result of any other source is held back, at most
// HoldLimit bytes of it in memory and the rest in a Spill, until the whole input has passed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commands/Commands.h"
#include "commands/Streams.h"

namespace morvane {

// True for the commands that RunStreamed works through in pieces.
bool IsStreamed(const Button& button);

// Runs a command of IsStreamed. A Write outcome has been written to sink and comes back with an
// empty text; any other outcome comes back as CommandLayer::Run gives it, with nothing written.
// The RC4 encode runs under a state keyed from settings, as CommandLayer's is before every
// encode.
Outcome RunStreamed(const Button& button, const Settings& settings, Source& source, Sink& sink,
                    std::size_t pieceSize = DefaultPieceSize, SpillMaker makeSpill = nullptr,
                    std::size_t holdLimit = HoldLimit, const Parallelism& parallel = {});

}  // namespace morvane
