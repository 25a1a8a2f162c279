# direction (swirl/directions.h): atan2(oy, ox) for ox < 0 as pi - theta,
# theta = hi + lo from the table of the first quadrant, within 2^-104 theta
# of the true angle Theta (the tests check each against MPFR; theta <=
# pi/2, so within 1.5708 2^-104), |lo| at most a unit in hi's last place.
# pi is carried as pi0 + pi1 + pi2, 1.1125e-49 short of pi (to five digits,
# Sollya at 400 bits). Two-sum (exact) of pi0 and -hi gives d + e, then
# w = RN53(e + RN53(RN53(pi1 - lo) + pi2)) and two-sum (exact) of d and w
# the result; its error is that of d + w. Without the turn (ox > 0) the
# table's own 2^-104 theta is the bound; negation is exact.
# Claimed: the turned direction within 0.9 2^-102 of pi - Theta.
#@-Eprecision=120
@rnd = float<ieee_64, ne>;

pi0 = 0x1.921fb54442d18p+1;
pi1 = 0x1.1a62633145c07p-53;
pi2 = -0x1.f1976b7ed8fbcp-109;
d = rnd(pi0 - hi);
e = (pi0 - hi) - d;
w1 = rnd(pi1 - lo);
w2 = rnd(w1 + pi2);
w = rnd(e + w2);
Err = d + w - (PI - Theta);

{ hi in [0, 1.5708] /\ lo in [-1b-52, 1b-52] /\ hi + lo - Theta in [-7.745e-32, 7.745e-32]
  /\ PI - (pi0 + pi1 + pi2) in [1.1125e-49, 1.1126e-49]
  -> Err * 1b102 in [-0.9, 0.9] }  # claimed 0.9

Err -> (w - (e + w2)) + (w2 - (w1 + pi2)) + (w1 - (pi1 - lo)) - (PI - (pi0 + pi1 + pi2)) - (hi + lo - Theta);
