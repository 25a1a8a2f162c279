# reduce and wide_sin_cos (numeric/correct_round.cc): the reduced angle
# r = f pi/2 of the correctly rounded sin and cos, in wide fixed point with
# F = 128 (Wide<3>) and F = 320 (Wide<6>) bits after the point, U = 2^-F.
# |a| 2/pi = 4k + j + F0 with F0 the true fraction; the product with the
# bits of 2/pi leaves F0 = P + tail, 0 <= tail < 2^-(F + 75) (two_over_pi.h,
# with F + 128 bits after the point), and f is P cut off below U, dropping
# the 128 guard bits; hp = floor(pi/2 2^F) U, the top limbs of kHalfPi; the
# product f hp is cut off below U (Wide's operator*); pi/2 2^F exceeds its
# floor by 0.3203... at F = 128 and by 0.8717... at F = 320. A carry of the
# tail into j changes nothing: the true angle is (j + F0) pi/2 either way.
# Claimed: r within 2.9 U (F = 128) and 3.45 U (F = 320) below the true
# rest F0 pi/2, never above it.
#@-Eno-auto-dichotomy
#@-Eprecision=800
@fx128 = fixed<-128,dn>;
@fx320 = fixed<-320,dn>;

hp128 = 534514292032483373929840186580935391650b-128;
hp320 = 3355200590106084457577920487110001620402097044713574475363553212175856609335902690049750194457019b-320;

f128 = fx128(P128);
r128 = fx128(f128 * hp128);
f320 = fx320(P320);
r320 = fx320(f320 * hp320);

{ P128 in [0, 1] /\ tail128 in [0, 1b-203] /\ (HP - hp128) * 1b128 in [0.3203, 0.3204]
  /\ P320 in [0, 1] /\ tail320 in [0, 1b-395] /\ (HP - hp320) * 1b320 in [0.8717, 0.8718]
  -> (r128 - (P128 + tail128) * HP) * 1b128 in [-2.9, 0]     # claimed 2.9
  /\ (r320 - (P320 + tail320) * HP) * 1b320 in [-3.45, 0] }  # claimed 3.45

(r128 - (P128 + tail128) * HP) * 1b128 -> (r128 - f128 * hp128) * 1b128 + (f128 - P128) * hp128 * 1b128
                                          - P128 * ((HP - hp128) * 1b128) - tail128 * HP * 1b128;
(r320 - (P320 + tail320) * HP) * 1b320 -> (r320 - f320 * hp320) * 1b320 + (f320 - P320) * hp320 * 1b320
                                          - P320 * ((HP - hp320) * 1b320) - tail320 * HP * 1b320;
