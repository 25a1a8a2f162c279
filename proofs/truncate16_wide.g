# truncate16_wide (swirl/store.h, the x87 back end), sizes from 2^51 to
# 2^63: with a = |v|, N = (a + 2^63) - 2^63 in the x87 format is the whole
# number nearest to a, hi = RN53(N) is whole and lo = N - hi is exact,
# whole and at most 2^9 in size, so hi and lo convert to 64-bit integers
# exactly and their sum is N.
# Claimed: |N - a| <= 0.5 and |lo| <= 512.
@rnd = float<ieee_64, ne>;
@x87 = float<x86_80, ne>;

a = x87(A);
m = x87(a + 1b63);
N = x87(m - 1b63);
hi = rnd(N);
lo = x87(N - hi);

{ A in [1b51, 1b63]
  -> N - a in [-0.5, 0.5]  # claimed 0.5
  /\ lo in [-512, 512]  # claimed 512
  /\ lo - (N - hi) in [0, 0] /\ @FIX(N, 0) /\ @FIX(hi, 0) /\ @FIX(lo, 0) }

# How the errors add up, step by step.
N - a -> (m - (a + 1b63)) + (N - (m - 1b63));
