// A temporary file that nobody else can open and that is gone when the program ends, however
// it ends: where the result of a checked decoder goes once it outgrows memory.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "commands/Streams.h"

namespace morvane {

// Creating, writing or reading the temporary file failed.
struct TempFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The folder temporary files go to: $TMPDIR, else /tmp; on Windows the folder GetTempPathW
// names (TMP, else TEMP, else the user's profile).
std::string TempFolder();

// A Spill in a new temporary file in TempFolder(); throws TempFileError.
std::unique_ptr<Spill> MakeTempFileSpill();

}  // namespace morvane
