# quarter_turns (swirl/fast/stored_far.cc): the remainder r of a stored
# angle's reduction in binary64. F: the fraction's leading 64 bits as a
# signed fraction (a multiple of 2^-64, |F| <= 1/2); the true fraction lies
# above it by under 2^-64 + 2^-73 (the bits cut off and the reduction's
# tail, two_over_pi.h); F is converted to binary64, scaled by 2^-64
# exactly, and multiplied by the double nearest pi/2, which lies below
# pi/2 by 6.123233995736766e-17 to 16 digits.
# Claimed: r within 1.17 2^-53 of the true remainder.
#@-Eprecision=120
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;

hp = 7074237752028440b-52;  # 1.5707963267948966, the double nearest pi/2
r = rnd(rnd(F) * hp);
Rt = (F + t) * HP;

{ F in [-0.5, 0.5] /\ t in [0, 513b-73] /\ HP - hp in [6.1232339957367e-17, 6.1232339957368e-17]
  -> (r - Rt) * 1b53 in [-1.17, 1.17] }  # claimed 1.17

(r - Rt) * 1b53 -> (r - rnd(F) * hp) * 1b53 + (rnd(F) - F) * hp * 1b53 - F * (HP - hp) * 1b53 - t * HP * 1b53;
