# quick_cos (numeric/sin_cos_quick.h): cos a alone from the quick
# reduction, as a multiple of U = 2^-62. The value it picks (cos or sin of
# k pi/256 + D, by the quarter turn j) is base cos Dt + other sin Dt, with
# base and other the two table entries (floor(x 2^62) times U: bf, of) and
# Dt = +-D the true rest, its sign that of the other's term. dd = +-dfix U,
# within 2.58 U of Dt (quick_reduce.g). The code takes
#   base + other dd, in integers (mul cuts the product off below U, so
#   with the sign it is cut toward zero), less
#   base W + other d w in binary64, cut toward zero to a multiple of U,
# with d = RN53(dd), z = d^2, W = z (1/2 - z (1/24 - z/720)) = 1 - cos d
# and w = z (1/6 - z/120) = 1 - sin d / d up to the remainders rc, rs that
# rough_cos.sollya bounds. Every binary64 operation rounded to nearest as
# the code performs it; a power of two's scaling is exact.
# Claimed: the value within 6.2 U of base cos Dt + other sin Dt.
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;
@cut = fixed<-62,zr>;

d = rnd(dd);
z = rnd(d * d);
k720 = rnd(1 / 720);
k24 = rnd(1 / 24);
k120 = rnd(1 / 120);
k6 = rnd(1 / 6);
q3 = rnd(z * k720);
p2 = rnd(k24 - q3);
q2 = rnd(z * p2);
p1 = rnd(0.5 - q2);
W = rnd(z * p1);
r5 = rnd(z * k120);
m3 = rnd(k6 - r5);
w = rnd(z * m3);
bd = rnd(bf);
od = rnd(of);
s1 = rnd(bd * W);
o1 = rnd(od * d);
s2 = rnd(o1 * w);
s = rnd(s1 + s2);
sm = cut(s);
P = cut(of * dd);
value = bf + P - sm;

# The true values.
Zt = Dt * Dt;
t2 = 1/24 - Zt * (1/720);
t1 = 1/2 - Zt * t2;
Wt = Zt * t1;
n3 = 1/6 - Zt * (1/120);
wt = Zt * n3;
CosT = 1 - Wt + rc;
SinT = Dt - Dt * wt + rs;
St = B * Wt + O * Dt * wt;

{ Dt in [-0.006135923151542565, 0.006135923151542565] /\ (dd - Dt) * 1b62 in [-2.58, 2.58]
  /\ rc in [-1b-74, 1b-74] /\ rs in [-1b-63, 1b-63]
  /\ B in [0, 1] /\ O in [0, 1] /\ B - bf in [0, 1b-62] /\ O - of in [0, 1b-62]
  /\ bf in [0, 1] /\ of in [0, 1]
  -> (value - (B * CosT + O * SinT)) * 1b62 in [-6.2, 6.2] }  # claimed 6.2

# How the errors add up, step by step.
value - (B * CosT + O * SinT) -> (bf - B) + (P - of * dd) + (of - O) * dd + O * (dd - Dt)
                                 - (sm - s) - (s - St) - B * rc - O * rs;
s - St -> (s - (s1 + s2)) + (s1 - B * Wt) + (s2 - O * Dt * wt);
s1 - B * Wt -> (s1 - bd * W) + (bd - B) * W + B * (W - Wt);
s2 - O * Dt * wt -> (s2 - o1 * w) + (o1 - O * Dt) * w + O * Dt * (w - wt);
o1 - O * Dt -> (o1 - od * d) + (od - O) * d + O * (d - Dt);
z - Zt -> (z - d * d) + (d - Dt) * (d + Dt);
q3 - Zt * (1/720) -> (q3 - z * k720) + (z - Zt) * k720 + Zt * (k720 - 1/720);
p2 - t2 -> (p2 - (k24 - q3)) + (k24 - 1/24) - (q3 - Zt * (1/720));
q2 - Zt * t2 -> (q2 - z * p2) + (z - Zt) * p2 + Zt * (p2 - t2);
p1 - t1 -> (p1 - (0.5 - q2)) - (q2 - Zt * t2);
W - Wt -> (W - z * p1) + (z - Zt) * p1 + Zt * (p1 - t1);
r5 - Zt * (1/120) -> (r5 - z * k120) + (z - Zt) * k120 + Zt * (k120 - 1/120);
m3 - n3 -> (m3 - (k6 - r5)) + (k6 - 1/6) - (r5 - Zt * (1/120));
w - wt -> (w - z * m3) + (z - Zt) * m3 + Zt * (m3 - n3);
