# quick_reduce (numeric/sin_cos_quick.h): the rest d of an angle's
# reduction, in 64-bit fixed point, U = 2^-62. |a| 2/pi = P 2^-126 + tail
# (mod 4) with 0 <= tail < m 2^-126 < 2^-73; G = f - k/128 is exact and |G| <= 2^-8;
# g = |G| cut off below U; d = mul(g, floor(pi/2 2^62)), cut off below U.
# The true rest is (|G| -+ tail) pi/2: the tail's sign is taken either way.
# Claimed: d within 2.58 U of the true rest.
#@-Eno-auto-dichotomy
@fx = fixed<-62,dn>;

hpfix = 7244019458077122842b-62;  # floor(pi/2 2^62), the high half of kHalfPiFixed
g = fx(G);
d = fx(g * hpfix);
dtrue = (G + tail) * HP;

{ G in [0, 1b-8] /\ tail in [-1b-73, 1b-73] /\ HP - hpfix in [0, 1b-62]
  -> (d - dtrue) * 1b62 in [-2.58, 2.58] }  # claimed 2.58

(d - dtrue) * 1b62 -> (d - g * hpfix) * 1b62 + (g - G) * hpfix * 1b62 - G * (HP - hpfix) * 1b62 - tail * HP * 1b62;
