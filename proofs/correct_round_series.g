# sin_cos_series (numeric/correct_round.cc): one step of the Taylor series
# of sin r and cos r in wide fixed point with F = 128 and F = 320 bits
# after the point, U = 2^-F. The code computes r2 = r r cut off below U,
# then each term from the one before as t' = (t r2 cut off below U) / k cut
# off below U, k = (2n)(2n + 1) for sin and (2n - 1)(2n) for cos; every
# value is positive. T and T' are the terms of the same series for r
# itself, T' = T r^2 / k.
# Step: for r < pi/2, k >= 6 and a term T <= 1.6 computed within 3 U, the
# next term is within 2.7 U (claimed), so within 3 U again, and
# T' <= 1.6 (pi/2)^2 / 6 < 1.6: by induction every term of sin (T = r at
# first, exact) and every cos term after the second is within 2.7 U.
# First cos step: t = T = 1 and k = 2, t' within 1.5 U (claimed).
# Each term's error adds to its sum once; the sums' additions are exact.
#@-Eno-auto-dichotomy
#@-Eprecision=800
@fx128 = fixed<-128,dn>;
@fx320 = fixed<-320,dn>;

a2 = fx128(r * r);
a = fx128(t * a2);
an = fx128(a / k);
a1 = fx128(a2 / 2);
b2 = fx320(r * r);
b = fx320(u * b2);
bn = fx320(b / k);
b1 = fx320(b2 / 2);

{ r in [0, 1.5708] /\ T in [0, 1.6] /\ (t - T) * 1b128 in [-3, 3] /\ (u - T) * 1b320 in [-3, 3]
  /\ k in [6, 1b20]
  -> (an - T * (r * r) / k) * 1b128 in [-2.7, 2.7]    # claimed 2.7
  /\ (bn - T * (r * r) / k) * 1b320 in [-2.7, 2.7]    # claimed 2.7
  /\ (a1 - r * r / 2) * 1b128 in [-1.5, 1.5]          # claimed 1.5
  /\ (b1 - r * r / 2) * 1b320 in [-1.5, 1.5] }        # claimed 1.5

(an - T * (r * r) / k) * 1b128 -> (an - a / k) * 1b128 + ((a - t * a2) * 1b128 + (t - T) * 1b128 * a2 + T * ((a2 - r * r) * 1b128)) / k;
(bn - T * (r * r) / k) * 1b320 -> (bn - b / k) * 1b320 + ((b - u * b2) * 1b320 + (u - T) * 1b320 * b2 + T * ((b2 - r * r) * 1b320)) / k;
(a1 - r * r / 2) * 1b128 -> (a1 - a2 / 2) * 1b128 + (a2 - r * r) * 1b128 / 2;
(b1 - r * r / 2) * 1b320 -> (b1 - b2 / 2) * 1b320 + (b2 - r * r) * 1b320 / 2;
