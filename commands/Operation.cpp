#include "commands/Operation.h"

#include <optional>
#include <utility>

#include "convbase/ConvBaseX.h"

namespace morvane {
namespace pipeline {

Outcome RunWhole(const Operation& op, Area writes, const Settings& settings,
                 std::string_view text) {
  if (!op.answer.empty()) return MessageOutcome(op.answer);
  if (op.emptyCheck && text.empty()) return MessageOutcome(InputMissingMessage);
  if (op.validBase != 0) {
    const bool valid =
        op.codes ? IsValidCode(text, op.validBase) : IsValidNumber(text, op.validBase);
    if (!valid) return MessageOutcome(op.validMessage);
  }
  if (!op.pipeline && !op.whole) return {};
  try {
    if (op.whole) return WriteOutcome(writes, op.whole(text, settings));
    // Where the stages refuse what the check refuses, the pipeline alone decides.
    if (op.wholeCheck && !op.checkedByStages) {
      const std::unique_ptr<Check> check = op.wholeCheck(writes);
      if (std::optional<Outcome> failed = check->Feed(text.data(), text.size())) return *failed;
      if (std::optional<Outcome> failed = check->Finish()) return *failed;
    }
    // The pipeline over the text as its only piece; an input the stages refuse gives the empty
    // text, as the checks that they stand in for give it.
    const std::unique_ptr<Stage> stage = op.pipeline(settings);
    std::string out(stage->PieceBound(text.data(), text.size()), '\0');
    std::size_t m = stage->Feed(text.data(), text.size(), out.data());
    if (stage->Refused()) return WriteOutcome(writes, {});
    out.resize(m + stage->FinishBound());
    m += stage->Finish(out.data() + m);
    if (stage->Refused()) return WriteOutcome(writes, {});
    out.resize(m);
    return WriteOutcome(writes, std::move(out));
  } catch (const Exception& e) {
    return ErrorOutcome(e.Message());
  }
}

}  // namespace pipeline
}  // namespace morvane
