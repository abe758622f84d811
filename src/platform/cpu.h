// What the processor offers beyond the 32-bit build's baseline. Every
// processor that runs a supported Windows has SSE2, but the 32-bit build
// asks before using it; the 64-bit host builds always have it.
#pragma once

#if defined(__i386__) || defined(__x86_64__)
#define QZ_HAVE_SSE2_PATH 1
#endif

namespace qz {

#ifdef QZ_HAVE_SSE2_PATH
inline bool cpu_has_sse2() {
#if defined(__x86_64__)
  return true;
#else
  static const bool present = __builtin_cpu_supports("sse2");
  return present;
#endif
}
#endif

// Asks the processor to bring the line holding `place` into its cache; a
// hint only, never a read, so any address will do. On x86 it is the
// instruction itself, kept by `asm volatile`: GCC takes __builtin_prefetch
// for a call without effects, finds a function that only prefetches free of
// side effects and deletes the calls to it (the 64-bit version-1 lines lost
// every prefetch so). The instruction came with SSE, which the 32-bit
// baseline lacks, so that build asks first. The programs' builds check that
// the hot objects keep their prefetches (cmake/check_prefetch.cmake).
inline void prefetch(const void* place) {
#if defined(__i386__)
  if (cpu_has_sse2()) asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(place)));
#elif defined(__x86_64__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(place)));
#else
  __builtin_prefetch(place);
#endif
}

}  // namespace qz
