# soft_sqrt (numeric/ext64_soft.cc): the 64-bit root of a whole number s,
# 1 <= s < 2^53, from r = sqrt(s) in binary64. Scaled by a power of two,
# which changes no step, X = sqrt(s) 2^(52 - e) in [2^52, 2^53) and r is
# ri = X rounded to a whole number; R = X^2 - ri^2 is whole and exact.
# The root's last bits are t = 2^11 (X - ri) = 2^11 R / (X + ri); the code
# estimates them as y = 2^10 R / ri in binary64 (2^10 R exact, the
# division rounded). Claimed: y within 1.5 2^-43 of t, so that its floor h
# leaves the root's 64-bit scaling x in (m - 2^-42, m + 1) for m = ri 2^11
# + h, where the exact test of x > m + 1/2 decides between m and m + 1.
@rnd = float<ieee_64, ne>;
@whole = int<ne>;

ri = whole(X);
R = X * X - ri * ri;
t = 2048 * (X - ri);
y = rnd(1024 * R / ri);

{ X in [0x1p52, 0x1p53]
  -> (y - t) * 1b43 in [-1.5, 1.5] }  # claimed 1.5

# The estimate's own error, 2^10 (X - ri)^2 / ri, and its rounding.
y - t -> (y - 1024 * R / ri) + 1024 * (X - ri) * (X - ri) / ri;
