// The library's double arithmetic is binary64, each operation rounded once:
// the store's rounding trick, the nearest whole number and the error-free
// sums and products of double_double.h are exact only so. A compiler that
// evaluates doubles with excess precision (the x87 unit, as 32-bit x86 does
// by default) would give other tables silently; such a build stops here.
#pragma once

#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error "double arithmetic must be evaluated as binary64 (FLT_EVAL_METHOD 0); on 32-bit x86 build with -msse2 -mfpmath=sse"
#endif
