// What the processor offers beyond the 32-bit build's baseline. Every
// processor that runs a supported Windows has SSE2, but the 32-bit build
// asks before using it; the 64-bit host builds always have it.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define QZ_HAVE_SSE2_PATH 1

namespace qz {

inline bool cpu_has_sse2() {
#if defined(__x86_64__)
  return true;
#else
  static const bool present = __builtin_cpu_supports("sse2");
  return present;
#endif
}

}  // namespace qz
#endif
