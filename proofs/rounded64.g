# rounded64 (swirl/fast/stored_near.cc): v = hi + lo within 2^-90 of a
# value, |lo| at most 0.51 2^-40 (rotated.g). The ends hi + RN53(lo - 2^-89)
# and hi + RN53(lo + 2^-89) are each rounded once to 64 bits (hi and the
# low parts converted exactly); where they round alike, so does every value
# between them, rounding being monotonic, and so every value within 2^-90
# of v, as each end lies more than 2^-90 out.
# Claimed: the rounding of lo -+ 2^-89 errs by at most 0.0625 2^-90
# (2^-94), so that each end lies at least 1.9375 2^-90 from v.
@rnd = float<ieee_64, ne>;

above = rnd(lo + 1b-89);
below = rnd(lo - 1b-89);

{ lo in [-4.6385e-13, 4.6385e-13]
  -> (above - (lo + 1b-89)) * 1b90 in [-0.0625, 0.0625] /\ (below - (lo - 1b-89)) * 1b90 in [-0.0625, 0.0625]  # claimed 0.0625
  /\ (above - lo) * 1b90 in [1.9375, 2.0625] /\ (lo - below) * 1b90 in [1.9375, 2.0625] }

(above - lo) * 1b90 -> (above - (lo + 1b-89)) * 1b90 + 2;
(lo - below) * 1b90 -> 2 - (below - (lo - 1b-89)) * 1b90;
