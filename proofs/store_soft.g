# store (swirl/store.cc, the software back end): a normal value
# man 2^exponent, man a 64-bit significand, rounded to double by hand.
# Scaled by a power of two, which changes no step, m = man 2^-63 in [1, 2)
# (an x87 value); kept = man 2^-11 rounded to a whole number, nearest even,
# is at most 2^53; the code puts together the double kept 2^(exponent + 11)
# from its bits, r = kept 2^-52 here. kept and r are doubles (the first two
# parts of the claim: r is kept scaled by a power of two while it stays
# normal), so that encoding is r itself, and r is m rounded to 53 bits:
# within half a unit of its last place (the last part). Results below 2^-1022 keep fewer bits: kept is then
# below 2^52 and r = kept 2^-1074 a multiple of the smallest subnormal
# below 2^-1022, again exact.
@rnd = float<ieee_64, ne>;
@x87 = float<x86_80, ne>;
@whole = int<ne>;

m = x87(M);
kept = whole(m * 1b52);
r = kept * 1b-52;

{ M in [1, 2]
  -> rnd(kept) - kept in [0, 0] /\ rnd(r) - r in [0, 0]
  /\ (r - m) * 1b52 in [-0.5, 0.5] }  # claimed 0.5

(r - m) * 1b52 -> kept - m * 1b52;
