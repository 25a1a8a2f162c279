# rotated (swirl/fast/stored_near.cc): cos ang = A cos phi - B sin phi as
# the double-double hi + lo, A = cos Theta and B = sin Theta (or sin Theta
# and -cos Theta for sin ang) for the true direction Theta, phi = ang - Theta.
# a = ah + al within 2^-101 of A and b = bh + bl of B, |al| and |bl| at
# most 2^-51 (inverse_root.g); P = phi1 + phi2 =
# ang - T exactly (ang - T.hi exact, then Knuth's two-sum with -T.lo), T
# within 2^-102 of Theta (direction.g), so
# phi = P + dT; |P| <= 258 2^-28, beyond 2^-19.99 (|q| <= 2^-20 and the
# roundings of ang). cos phi and sin phi are their short series and the
# remainders rc, rs that rotated.sollya bounds. p + pe = bh phi1 exactly
# (Dekker's product or a fused one; where pe would underflow it loses du,
# under 2^-1000), hi + e = ah - p exactly (two-sum); every other operation
# is binary64 rounded to nearest, as near_lanes and rotated perform it.
# Claimed: hi + lo within 0.76 2^-90 of A cos phi - B sin phi, and |lo|
# at most 0.51 2^-40 (below 2^-40.97).
#@-Eprecision=120
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;

phi1 = rnd(P);
phi2 = P - phi1;
phi_sq = rnd(phi1 * phi1);
h1 = rnd(phi_sq * 0.5);
q4 = rnd(phi_sq * phi_sq);
h2 = rnd(q4 * rnd(1 / 24));
h = rnd(h1 - h2);
c3 = rnd(phi_sq * phi1);
s3 = rnd(c3 * rnd(1 / 6));
p = rnd(bh * phi1);
pe = bh * phi1 - p + du;
hi = rnd(ah - p);
e = (ah - p) - hi;
l1 = rnd(e + al);
l2 = rnd(l1 - pe);
g = rnd(ah * h);
l3 = rnd(l2 - g);
d2 = rnd(phi2 - s3);
m1 = rnd(bh * d2);
m2 = rnd(bl * phi1);
m = rnd(m1 + m2);
lo = rnd(l3 - m);
a = ah + al;
b = bh + bl;
Phi = P + dT;
H = Phi * Phi / 2 - Phi * Phi * Phi * Phi / 24;
Hc = phi1 * phi1 / 2 - phi1 * phi1 * phi1 * phi1 / 24;
CosPhi = 1 - H + rc;
SinPhi = Phi - Phi * Phi * Phi / 6 + rs;
L0 = e + al - pe - ah * h - (bh * (phi2 - s3) + bl * phi1);
R = hi + lo - (A * CosPhi - B * SinPhi);

{ A in [-1, 1] /\ B in [-1, 1] /\ a - A in [-1b-101, 1b-101] /\ b - B in [-1b-101, 1b-101]
  /\ al in [-1b-51, 1b-51] /\ bl in [-1b-51, 1b-51] /\ P in [-258b-28, 258b-28] /\ dT in [-1b-102, 1b-102]
  /\ rc in [-1b-128, 1b-128] /\ rs in [-1b-106, 1b-106] /\ du in [-1b-1000, 1b-1000]
  -> R * 1b90 in [-0.76, 0.76]  # claimed 0.76
  /\ lo * 1b40 in [-0.51, 0.51] }  # claimed 0.51

# How the errors add up, step by step.
R * 1b90 -> ((lo - L0) - A * ((h - H) + rc) + (a - A) * (1 - h) + B * (dT + (s3 - Phi * Phi * Phi / 6) + rs)
             - (b - B) * (P - s3) + al * h + bl * (phi2 - s3) - du) * 1b90;
h - H -> (h - Hc) + (Hc - H);
Hc - H -> -(phi2 + dT) * (phi1 + Phi) * (1 / 2 - (phi1 * phi1 + Phi * Phi) / 24);
h - Hc -> (h - (h1 - h2)) + (h1 - phi_sq * 0.5) + (phi_sq - phi1 * phi1) * 0.5
          - ((h2 - q4 * rnd(1 / 24)) + (q4 - phi_sq * phi_sq) * rnd(1 / 24) + phi_sq * phi_sq * (rnd(1 / 24) - 1 / 24)
             + (phi_sq - phi1 * phi1) * (phi_sq + phi1 * phi1) / 24);
s3 - Phi * Phi * Phi / 6 -> (s3 - c3 * rnd(1 / 6)) + (c3 - phi_sq * phi1) * rnd(1 / 6) + phi_sq * phi1 * (rnd(1 / 6) - 1 / 6)
                            + (phi_sq - phi1 * phi1) * phi1 / 6 - (phi2 + dT) * (phi1 * phi1 + phi1 * Phi + Phi * Phi) / 6;
lo - L0 -> (lo - (l3 - m)) + (l1 - (e + al)) + (l2 - (l1 - pe)) + (l3 - (l2 - g)) - (g - ah * h)
           - ((m - (m1 + m2)) + (m1 - bh * d2) + bh * (d2 - (phi2 - s3)) + (m2 - bl * phi1));
