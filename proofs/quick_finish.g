# quick_finish (numeric/sin_cos_quick.h): sin and cos of k pi/256 + d in
# 64-bit fixed point, U = 2^-62, every product cut off below U (mul).
# Claimed: each of sin r and cos r within 5.7 U of the true value, for
# either sign of d, given d within 2.58 U of the true rest (quick_reduce.g).
#@-Eno-auto-dichotomy
@fx = fixed<-62,dn>;

# floor(2^62 / n!), the series' coefficients.
f2 = 2305843009213693952b-62;
f3 = 768614336404564650b-62;
f4 = 192153584101141162b-62;
f5 = 38430716820228232b-62;
f6 = 6405119470038038b-62;
f7 = 915017067148291b-62;

# The series, by Horner's rule in z = d^2, as the code computes it.
z = fx(d * d);
c6 = fx(z * f6);
T4 = f4 - c6;
c4 = fx(z * T4);
T2 = f2 - c4;
c2 = fx(z * T2);
cosd = 1 - c2;
u7 = fx(z * f7);
U5 = f5 - u7;
u5 = fx(z * U5);
U3 = f3 - u5;
w = fx(z * U3);
dw = fx(d * w);
sind = d - dw;

# The true values: dt the true rest, cos dt = Pc + rc and sin dt = Ps + rs,
# the remainders bounded by quick_series.sollya.
zt = dt * dt;
t4 = 1/24 - zt * (1/720);
t2 = 1/2 - zt * t4;
Pc = 1 - zt * t2;
v5 = 1/120 - zt * (1/5040);
v3 = 1/6 - zt * v5;
wt = zt * v3;
Ps = dt - dt * wt;
CosT = Pc + rc;
SinT = Ps + rs;

# s0, c0: the table's floor(sin(k pi/256) 2^62) and floor(cos(k pi/256) 2^62).
sc = fx(s0 * cosd);
cs = fx(c0 * sind);
cc = fx(c0 * cosd);
ss = fx(s0 * sind);

{ dt in [0, 0.006135923151542565] /\ (d - dt) * 1b62 in [-2.58, 2.58] /\ d >= 0
  /\ rc in [-1b-74, 1b-74] /\ rs in [-1b-84, 1b-84]
  /\ S0 in [0, 1] /\ C0 in [0, 1] /\ S0 - s0 in [0, 1b-62] /\ C0 - c0 in [0, 1b-62]
  -> ((sc + cs) - (S0 * CosT + C0 * SinT)) * 1b62 in [-5.7, 5.7]    # claimed 5.7
  /\ ((sc - cs) - (S0 * CosT - C0 * SinT)) * 1b62 in [-5.7, 5.7]    # claimed 5.7
  /\ ((cc - ss) - (C0 * CosT - S0 * SinT)) * 1b62 in [-5.7, 5.7]    # claimed 5.7
  /\ ((cc + ss) - (C0 * CosT + S0 * SinT)) * 1b62 in [-5.7, 5.7] }  # claimed 5.7

# How the errors add up, step by step.
z - zt -> (z - d * d) + (d - dt) * (d + dt);
c6 - zt * (1/720) -> (c6 - z * f6) + (z - zt) * f6 + zt * (f6 - 1/720);
T4 - t4 -> (f4 - 1/24) - (c6 - zt * (1/720));
c4 - zt * t4 -> (c4 - z * T4) + (z - zt) * T4 + zt * (T4 - t4);
T2 - t2 -> (f2 - 1/2) - (c4 - zt * t4);
c2 - zt * t2 -> (c2 - z * T2) + (z - zt) * T2 + zt * (T2 - t2);
cosd - CosT -> -(c2 - zt * t2) - rc;
u7 - zt * (1/5040) -> (u7 - z * f7) + (z - zt) * f7 + zt * (f7 - 1/5040);
U5 - v5 -> (f5 - 1/120) - (u7 - zt * (1/5040));
u5 - zt * v5 -> (u5 - z * U5) + (z - zt) * U5 + zt * (U5 - v5);
U3 - v3 -> (f3 - 1/6) - (u5 - zt * v5);
w - wt -> (w - z * U3) + (z - zt) * U3 + zt * (U3 - v3);
dw - dt * wt -> (dw - d * w) + (d - dt) * w + dt * (w - wt);
sind - SinT -> (d - dt) - (dw - dt * wt) - rs;
(sc + cs) - (S0 * CosT + C0 * SinT) -> (sc - s0 * cosd) + (s0 - S0) * cosd + S0 * (cosd - CosT)
                                      + (cs - c0 * sind) + (c0 - C0) * sind + C0 * (sind - SinT);
(sc - cs) - (S0 * CosT - C0 * SinT) -> (sc - s0 * cosd) + (s0 - S0) * cosd + S0 * (cosd - CosT)
                                      - (cs - c0 * sind) - (c0 - C0) * sind - C0 * (sind - SinT);
(cc - ss) - (C0 * CosT - S0 * SinT) -> (cc - c0 * cosd) + (c0 - C0) * cosd + C0 * (cosd - CosT)
                                      - (ss - s0 * sind) - (s0 - S0) * sind - S0 * (sind - SinT);
(cc + ss) - (C0 * CosT + S0 * SinT) -> (cc - c0 * cosd) + (c0 - C0) * cosd + C0 * (cosd - CosT)
                                      + (ss - s0 * sind) + (s0 - S0) * sind + S0 * (sind - SinT);
