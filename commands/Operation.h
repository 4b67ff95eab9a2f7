// The record of one operation: its command-line word and description, its checks, and how
// it produces its result; and the run of a record over a whole text.
//
// Internal to the command layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "commands/Basics.h"
#include "commands/Checks.h"
#include "commands/Stages.h"

namespace morvane {
namespace pipeline {

// How an operation takes its input, judges it and produces its result. Exactly one of
// pipeline and whole is set for an operation that produces a result; neither for one that
// answers with a fixed message or does nothing.
struct Operation {
  // How morvane-cli names it within its group, and its line in morvane-cli --help.
  std::string_view cliName;
  std::string_view description;
  // False for the operations that ignore the areas' text.
  bool readsText = true;
  // An empty text gets InputMissingMessage.
  bool emptyCheck = true;
  // A text that fails the validity check gets validMessage: IsValidCode when codes is true,
  // else IsValidNumber, in validBase; no such check when validBase is 0.
  std::uint8_t validBase = 0;
  bool codes = false;
  std::string_view validMessage = {};
  // The check a checked decoder runs over the whole input before anything is written; its
  // failure is the outcome of the operation.
  std::unique_ptr<Check> (*wholeCheck)(Area writes) = nullptr;
  // True when the pipeline itself refuses every input that wholeCheck refuses, with the same
  // outcome: by the exception whose error the check gives, or through Stage::Refused where the
  // check gives the empty text. The pipeline then runs alone, except on the first reading of a
  // file, which is checked before anything is written.
  bool checkedByStages = false;
  // True when the pipeline refuses (Stage::Refused) every input that the validity check or
  // wholeCheck refuses, though the check answers otherwise (a message): the second reading of a
  // file, where any refusal means that the file changed, then runs without the check.
  bool secondReadingByStages = false;
  // The result, worked out in pieces through the stages of a pipeline...
  std::unique_ptr<Stage> (*pipeline)(const Settings& settings) = nullptr;
  // ...or from the whole text at once, for the operations that cannot run in pieces.
  std::string (*whole)(std::string_view text, const Settings& settings) = nullptr;
  // A fixed message given whatever the input, instead of a result.
  std::string_view answer = {};
  // For an operation that needs the whole text: true when the bytes read so far (read, whose
  // newest part fresh has not been asked about before) decide its outcome whatever follows, so
  // that the rest of the input need not be read (nor held). The outcome of read is then that
  // of the whole input. Null: only the end of the input decides.
  bool (*decided)(std::string_view read, std::string_view fresh) = nullptr;
  // True for the operations whose pipeline takes Settings::codesBase.
  bool takesBase = false;
  // How a decoder treats input that other tools refuse, without a message, as morvane-cli
  // --help says it of the decoders that share it ("decode line breaks as data").
  std::string_view silentRule = {};
  // Where a pipeline may be cut, so that chunks of the input are converted apart, each by a
  // stage and check of its own, and their results joined in order give the result of one
  // pipeline over the whole: given the bytes of a chunk, the largest k <= n after which the
  // stage and the check are as new, or 0 when there is none. A chunk whose bytes have no cut
  // goes on with the stage and check of the one before, so a rule that can give 0 for n of
  // kMinChunk or more must not depend on what came before in. A conversion begun piece by
  // piece goes on in chunks from an offset of the input that is a multiple of kCutPeriod
  // (Chunks.h), where the first chunk takes over its stage and check: a rule may depend on what
  // came before in only through the count of those bytes modulo kCutPeriod (whole pairs, whole
  // groups of three). Null where the state runs through the whole input.
  std::size_t (*cut)(const char* in, std::size_t n) = nullptr;

  constexpr bool Produces() const { return pipeline || whole || !answer.empty(); }
  // True for a checked decoder: nothing is written unless the whole input passes a check.
  constexpr bool Checked() const { return (validBase != 0 && codes) || wholeCheck; }
  // The check that the whole input must pass before anything is written, or null.
  std::unique_ptr<Check> MakeCheck(Area writes) const {
    if (validBase != 0 && codes) return std::make_unique<CodeCheck>(validBase, validMessage);
    return wholeCheck ? wholeCheck(writes) : nullptr;
  }
};

template <class C>
std::unique_ptr<Check> MakeCheckOf(Area writes) {
  return std::make_unique<C>(writes);
}

// Runs the operation on the whole text as one piece: the outcome CommandLayer::Run gives.
Outcome RunWhole(const Operation& op, Area writes, const Settings& settings, std::string_view text);
}  // namespace pipeline
}  // namespace morvane
