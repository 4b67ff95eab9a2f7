// Deterministic inputs for the benchmarks, generated once per kind and size and kept.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace morvane::bench {

enum class Kind {
  Bytes,      // every byte value, uniformly random
  Text,       // printable ASCII prose: letters, digits, punctuation, spaces and CR LF
  Mime,       // standard Base64 with "=" padding, as the MIME encoder writes it
  Xx,         // characters of the XX alphabet
  BitStream,  // bit-stream Base64 without padding
  Hex,        // upper- and lower-case hexadecimal pairs
  Decimal,    // decimal digits
  Binary,     // digits 0 and 1
  Octal,      // digits 0 to 7
  Hexa,       // digits 0 to 9 and A to F
  Codes64,    // character codes in base 64 (pairs of Digits64 characters)
  Spaced,     // base-64 digits with a space after every few of them
  Url,        // percent-encoded text with "+" for spaces
  Ansi,       // code page 949 text: Hangul syllables mixed with ASCII, no zero byte
  Utf8,       // well-formed UTF-8: Hangul syllables mixed with ASCII
};

// A text of kind with exactly size bytes (Mime and Codes64 round size down to a whole group).
const std::string& Input(Kind kind, std::size_t size);

// The two input sizes of every size-dependent benchmark: 64 KiB and 16 MiB.
inline constexpr std::int64_t SmallSize = 64 << 10;
inline constexpr std::int64_t LargeSize = 16 << 20;
void Sizes(benchmark::internal::Benchmark* b);
// The exact number-base conversions grow faster than the input: 4 KiB and 64 KiB for them.
void NumberSizes(benchmark::internal::Benchmark* b);

// Counts iterations times bytes as processed; call once after the timing loop.
inline void CountBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

// The keys the benchmarks run with (the build defaults).
inline constexpr std::uint8_t BenchRc4Key[5] = {0x6D, 0x6F, 0x72, 0x76, 0x61};
inline constexpr std::uint16_t BenchXorKey = 27182;

}  // namespace morvane::bench
