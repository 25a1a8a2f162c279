// What the processor offers the fast tiers' kernels: the widths of vector
// they are compiled for, and AVX2 with fused multiply-adds.
//
// On glibc the answer is read from what the C library found when the
// process started. Asking the processor again, as target_clones and
// __builtin_cpu_supports do through libgcc's probe at start-up, costs a
// dozen CPUID instructions; on a virtual machine each one is a trip to the
// hypervisor, and together they took longer than the computation of a
// default table.
#pragma once

// (glibc's header spells its flags _Bool, which clang's C++ does not know:
// there the compiler's own probe is used.)
#if defined(__x86_64__) && defined(__GNUC__)
#define SWIRL_X86_KERNELS 1
#if defined(__has_include) && !defined(__clang__)
#if __has_include(<sys/platform/x86.h>)
#include <sys/platform/x86.h>
#endif
#endif
#endif

namespace swirl {

// The copies of a kernel: portable C++, and on x86-64 the same code
// compiled for AVX2 and for AVX-512 (F, DQ, BW and VL). Each copy does the
// same operations in the same order, so all give the same bits.
enum class Vectors { plain, avx2, avx512 };

#if defined(SWIRL_X86_KERNELS)
#define SWIRL_TARGET_AVX2 __attribute__((target("avx2")))
#define SWIRL_TARGET_AVX512 __attribute__((target("avx512f,avx512dq,avx512bw,avx512vl")))
#endif

#if defined(SWIRL_X86_KERNELS) && defined(CPU_FEATURE_ACTIVE)
#define SWIRL_CPU_HAS(feature, name) CPU_FEATURE_ACTIVE(feature)
#elif defined(SWIRL_X86_KERNELS)
#define SWIRL_CPU_HAS(feature, name) __builtin_cpu_supports(name)
#endif

inline bool supports(Vectors v) {
  switch (v) {
    case Vectors::plain:
      return true;
#if defined(SWIRL_CPU_HAS)
    case Vectors::avx2:
      return SWIRL_CPU_HAS(AVX2, "avx2");
    case Vectors::avx512:
      return SWIRL_CPU_HAS(AVX512F, "avx512f") && SWIRL_CPU_HAS(AVX512DQ, "avx512dq") &&
             SWIRL_CPU_HAS(AVX512BW, "avx512bw") && SWIRL_CPU_HAS(AVX512VL, "avx512vl");
#endif
    default:
      return false;
  }
}

inline Vectors widest_vectors() {
  if (supports(Vectors::avx512)) return Vectors::avx512;
  if (supports(Vectors::avx2)) return Vectors::avx2;
  return Vectors::plain;
}

inline bool has_avx2_fma() {
#if defined(SWIRL_CPU_HAS)
  return SWIRL_CPU_HAS(AVX2, "avx2") && SWIRL_CPU_HAS(FMA, "fma");
#else
  return false;
#endif
}

}  // namespace swirl
