# sin_cos_half (numeric/sin_cos_small.h): sin q and cos q for |q| <= 1/2
# by the series of sin_cos_small without its terms in q^16 to q^18 (through
# q^15 and q^14), Horner's rule in z = q^2 in binary64, every operation rounded to
# nearest as the code performs it, the coefficients 1/n! rounded to
# binary64 too. The series' remainders are bounded by sin_cos_half.sollya.
# Claimed: sin q within 0.57 eps and cos q within 0.7 eps (eps = 2^-53) of
# the true values.
#@-Eprecision=120
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;

z = rnd(q * q);
Z = q * q;
s1 = rnd(-1 / 1307674368000);
S1 = -1 / 1307674368000;
ks2 = rnd(1 / 6227020800);
as2 = rnd(s1 * z);
s2 = rnd(as2 + ks2);
AS2 = S1 * Z;
S2 = AS2 + 1 / 6227020800;
ks3 = rnd(1 / 39916800);
as3 = rnd(s2 * z);
s3 = rnd(as3 - ks3);
AS3 = S2 * Z;
S3 = AS3 - 1 / 39916800;
ks4 = rnd(1 / 362880);
as4 = rnd(s3 * z);
s4 = rnd(as4 + ks4);
AS4 = S3 * Z;
S4 = AS4 + 1 / 362880;
ks5 = rnd(1 / 5040);
as5 = rnd(s4 * z);
s5 = rnd(as5 - ks5);
AS5 = S4 * Z;
S5 = AS5 - 1 / 5040;
ks6 = rnd(1 / 120);
as6 = rnd(s5 * z);
s6 = rnd(as6 + ks6);
AS6 = S5 * Z;
S6 = AS6 + 1 / 120;
ks7 = rnd(1 / 6);
as7 = rnd(s6 * z);
s7 = rnd(as7 - ks7);
AS7 = S6 * Z;
S7 = AS7 - 1 / 6;
c2 = rnd(1 / 87178291200);
C2 = 1 / 87178291200;
kc3 = rnd(1 / 479001600);
ac3 = rnd(c2 * z);
c3 = rnd(ac3 - kc3);
AC3 = C2 * Z;
C3 = AC3 - 1 / 479001600;
kc4 = rnd(1 / 3628800);
ac4 = rnd(c3 * z);
c4 = rnd(ac4 + kc4);
AC4 = C3 * Z;
C4 = AC4 + 1 / 3628800;
kc5 = rnd(1 / 40320);
ac5 = rnd(c4 * z);
c5 = rnd(ac5 - kc5);
AC5 = C4 * Z;
C5 = AC5 - 1 / 40320;
kc6 = rnd(1 / 720);
ac6 = rnd(c5 * z);
c6 = rnd(ac6 + kc6);
AC6 = C5 * Z;
C6 = AC6 + 1 / 720;
kc7 = rnd(1 / 24);
ac7 = rnd(c6 * z);
c7 = rnd(ac7 - kc7);
AC7 = C6 * Z;
C7 = AC7 - 1 / 24;
kc8 = 1 / 2;
ac8 = rnd(c7 * z);
c8 = rnd(ac8 + kc8);
AC8 = C7 * Z;
C8 = AC8 + 1 / 2;
m = rnd(s7 * z);
w = rnd(q * m);
sn = rnd(q + w);
M = S7 * Z;
W = q * M;
SinT = q + W + rs;
m2 = rnd(c8 * z);
cs = rnd(1 - m2);
M2 = C8 * Z;
CosT = 1 - M2 + rc;

{ q in [-0.5, 0.5] /\ rs in [-1b-64, 1b-64] /\ rc in [-1b-60, 1b-60]
  -> (sn - SinT) * 1b53 in [-0.57, 0.57]    # claimed 0.57
  /\ (cs - CosT) * 1b53 in [-0.7, 0.7] }  # claimed 0.7

# How the errors add up, step by step.
z - Z -> z - q * q;
s1 - S1 -> s1 - -1 / 1307674368000;
as2 - AS2 -> (as2 - s1 * z) + (s1 - S1) * z + S1 * (z - Z);
s2 - S2 -> (s2 - (as2 + ks2)) + (as2 - AS2) + (ks2 - 1 / 6227020800);
as3 - AS3 -> (as3 - s2 * z) + (s2 - S2) * z + S2 * (z - Z);
s3 - S3 -> (s3 - (as3 - ks3)) + (as3 - AS3) - (ks3 - 1 / 39916800);
as4 - AS4 -> (as4 - s3 * z) + (s3 - S3) * z + S3 * (z - Z);
s4 - S4 -> (s4 - (as4 + ks4)) + (as4 - AS4) + (ks4 - 1 / 362880);
as5 - AS5 -> (as5 - s4 * z) + (s4 - S4) * z + S4 * (z - Z);
s5 - S5 -> (s5 - (as5 - ks5)) + (as5 - AS5) - (ks5 - 1 / 5040);
as6 - AS6 -> (as6 - s5 * z) + (s5 - S5) * z + S5 * (z - Z);
s6 - S6 -> (s6 - (as6 + ks6)) + (as6 - AS6) + (ks6 - 1 / 120);
as7 - AS7 -> (as7 - s6 * z) + (s6 - S6) * z + S6 * (z - Z);
s7 - S7 -> (s7 - (as7 - ks7)) + (as7 - AS7) - (ks7 - 1 / 6);
c2 - C2 -> c2 - 1 / 87178291200;
ac3 - AC3 -> (ac3 - c2 * z) + (c2 - C2) * z + C2 * (z - Z);
c3 - C3 -> (c3 - (ac3 - kc3)) + (ac3 - AC3) - (kc3 - 1 / 479001600);
ac4 - AC4 -> (ac4 - c3 * z) + (c3 - C3) * z + C3 * (z - Z);
c4 - C4 -> (c4 - (ac4 + kc4)) + (ac4 - AC4) + (kc4 - 1 / 3628800);
ac5 - AC5 -> (ac5 - c4 * z) + (c4 - C4) * z + C4 * (z - Z);
c5 - C5 -> (c5 - (ac5 - kc5)) + (ac5 - AC5) - (kc5 - 1 / 40320);
ac6 - AC6 -> (ac6 - c5 * z) + (c5 - C5) * z + C5 * (z - Z);
c6 - C6 -> (c6 - (ac6 + kc6)) + (ac6 - AC6) + (kc6 - 1 / 720);
ac7 - AC7 -> (ac7 - c6 * z) + (c6 - C6) * z + C6 * (z - Z);
c7 - C7 -> (c7 - (ac7 - kc7)) + (ac7 - AC7) - (kc7 - 1 / 24);
ac8 - AC8 -> (ac8 - c7 * z) + (c7 - C7) * z + C7 * (z - Z);
c8 - C8 -> (c8 - (ac8 + kc8)) + (ac8 - AC8);
m - M -> (m - s7 * z) + (s7 - S7) * z + S7 * (z - Z);
w - W -> (w - q * m) + q * (m - M);
sn - SinT -> (sn - (q + w)) + (w - W) - rs;
m2 - M2 -> (m2 - c8 * z) + (c8 - C8) * z + C8 * (z - Z);
cs - CosT -> (cs - (1 - m2)) - (m2 - M2) - rc;
