// What the processor runs, asked once: the vector paths of the units choose by these. Each
// sets up the processor model before it asks, so a call from a static constructor is answered
// too. x86-64 only.
#pragma once

#if defined(__x86_64__)

namespace morvane::cpu {

inline bool HasSsse3() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

inline bool HasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

// Fused multiply-add of doubles (FMA3).
inline bool HasFma() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma") != 0;
  }();
  return has;
}

// Carry-less multiplication of 64-bit halves in 128-bit registers, with SSE4.1 beside it.
inline bool HasClmul() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  }();
  return has;
}

// Carry-less multiplication in 256-bit registers (with AVX2).
inline bool HasVpclmul() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("vpclmulqdq");
  }();
  return has;
}

// Multiplication of 52-bit lanes in 512-bit registers: AVX-512F with AVX-512IFMA.
inline bool HasAvx512Ifma() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512ifma");
  }();
  return has;
}

}  // namespace morvane::cpu

#endif
