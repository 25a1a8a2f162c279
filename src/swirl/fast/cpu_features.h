// What the processor offers the fast tiers' wider kernels: AVX2, and AVX2
// with fused multiply-adds.
//
// On glibc the answer is read from what the C library found when the
// process started. Asking the processor again, as target_clones and
// __builtin_cpu_supports do through libgcc's probe at start-up, costs a
// dozen CPUID instructions; on a virtual machine each one is a trip to the
// hypervisor, and together they took longer than the computation of a
// default table.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__)
#define SWIRL_X86_KERNELS 1
#if defined(__has_include)
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#endif
#endif

namespace swirl {

inline bool has_avx2() {
#if defined(SWIRL_X86_KERNELS) && defined(CPU_FEATURE_ACTIVE)
  return CPU_FEATURE_ACTIVE(AVX2);
#elif defined(SWIRL_X86_KERNELS)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

inline bool has_avx2_fma() {
#if defined(SWIRL_X86_KERNELS) && defined(CPU_FEATURE_ACTIVE)
  return CPU_FEATURE_ACTIVE(AVX2) && CPU_FEATURE_ACTIVE(FMA);
#elif defined(SWIRL_X86_KERNELS)
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
#else
  return false;
#endif
}

}  // namespace swirl
