# SoftExt::short_quotient (numeric/ext64_soft.cc): the 64-bit quotient of
# two doubles' significands, na and nb whole in [2^52, 2^53), by one
# reciprocal of the divisor in binary64, inv = 1/nb rounded, so that no
# division lies on its chain of dependent steps. Scaled by 2^-11, which
# changes no step, the quotient is X = na 2^(s - 11) / nb in [2^52, 2^53)
# (s = 63 or 64); its first estimate qe = X nb inv rounded (X nb exact) is
# a whole number, and R = nb (X - qe) the exact remainder. The last bits
# are t = 2^11 (X - qe) = 2^11 R / nb; the code estimates them as
# te = 2^11 R inv, R converted to binary64 (rounded: R may need 54 bits),
# the product rounded. Claimed: |X - qe| <= 2, so that R and the exact
# test's 2^12 R - (2h + 1) nb stay far below 2^63; and te within 1.3 2^-40
# of t, far inside the 1/2 that leaves the quotient's 64-bit scaling x in
# (m - 1/2, m + 3/2) for m = qe 2^11 + h, h the floor of te, where the
# exact test of x > m + 1/2 decides between m and m + 1.
@rnd = float<ieee_64, ne>;

inv = rnd(1 / nb);
qe = rnd(X * nb * inv);
R = nb * (X - qe);
Rd = rnd(R);
te = rnd(2048 * Rd * inv);
t = 2048 * (X - qe);

{ X in [0x1p52, 0x1p53] /\ nb in [0x1p52, 0x1p53]
  -> X - qe in [-2, 2]  # claimed 2
  /\ (te - t) * 1b40 in [-1.3, 1.3] }  # claimed 1.3

# The first estimate's rounding, and the reciprocal's.
X - qe -> -(qe - X * nb * inv) - X * nb * (inv - 1 / nb);
# The product's rounding, R's conversion, and the reciprocal's error.
te - t -> (te - 2048 * Rd * inv) + 2048 * (Rd - R) * inv + 2048 * R * (inv - 1 / nb);
