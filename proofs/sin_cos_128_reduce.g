# reduce (numeric/sin_cos_128.cc): the rest d of an angle's
# reduction, in 128-bit fixed point, U = 2^-126. |a| 2/pi = P 2^-253 + tail
# (mod 4) with 0 <= tail < 2^-200; G = f - k/128 is exact and |G| <= 2^-8;
# g = |G| cut off below U; d = mul(g, floor(pi/2 2^62)), cut off below U.
# The true rest is (|G| -+ tail) pi/2: the tail's sign is taken either way.
# Claimed: d within 2.58 U of the true rest.
#@-Eno-auto-dichotomy
#@-Eprecision=256
@fx = fixed<-126,dn>;

hpfix = 133628573008120843482460046645233847912b-126;  # floor(pi/2 2^126), kHalfPiFixed
g = fx(G);
d = fx(g * hpfix);
dtrue = (G + tail) * HP;

{ G in [0, 1b-8] /\ tail in [-1b-200, 1b-200] /\ HP - hpfix in [0, 1b-126]
  -> (d - dtrue) * 1b126 in [-2.58, 2.58] }  # claimed 2.58

(d - dtrue) * 1b126 -> (d - g * hpfix) * 1b126 + (g - G) * hpfix * 1b126 - G * (HP - hpfix) * 1b126 - tail * HP * 1b126;
