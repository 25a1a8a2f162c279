# series and SinCos64 (numeric/sin_cos_128.cc): sin and cos of
# k pi/256 + d in 128-bit fixed point, U = 2^-126, every product cut off
# below U (mul). Claimed: each of sin r and cos r within 5.7 U of the true
# value, for either sign of d, given d within 2.58 U of the true rest
# (sin_cos_128_reduce.g).
#@-Eno-auto-dichotomy
#@-Eprecision=256
@fx = fixed<-126,dn>;

# floor(2^126 / n!), the series' coefficients.
f2 = 42535295865117307932921825928971026432b-126;
f3 = 14178431955039102644307275309657008810b-126;
f4 = 3544607988759775661076818827414252202b-126;
f5 = 708921597751955132215363765482850440b-126;
f6 = 118153599625325855369227294247141740b-126;
f7 = 16879085660760836481318184892448820b-126;
f8 = 2109885707595104560164773111556102b-126;
f9 = 234431745288344951129419234617344b-126;
f10 = 23443174528834495112941923461734b-126;
f11 = 2131197684439499555721993041975b-126;
f12 = 177599807036624962976832753497b-126;
f13 = 13661523618201920228987134884b-126;

# The series, by Horner's rule in z = d^2, as the code computes it.
z = fx(d * d);
c12 = fx(z * f12);
T10 = f10 - c12;
c10 = fx(z * T10);
T8 = f8 - c10;
c8 = fx(z * T8);
T6 = f6 - c8;
c6 = fx(z * T6);
T4 = f4 - c6;
c4 = fx(z * T4);
T2 = f2 - c4;
c2 = fx(z * T2);
cosd = 1 - c2;
u13 = fx(z * f13);
U11 = f11 - u13;
u11 = fx(z * U11);
U9 = f9 - u11;
u9 = fx(z * U9);
U7 = f7 - u9;
u7 = fx(z * U7);
U5 = f5 - u7;
u5 = fx(z * U5);
U3 = f3 - u5;
w = fx(z * U3);
dw = fx(d * w);
sind = d - dw;

# The true values: dt the true rest, cos dt = Pc + rc and sin dt = Ps + rs,
# the remainders bounded by sin_cos_128_series.sollya.
zt = dt * dt;
t10 = 1/3628800 - zt * (1/479001600);
t8 = 1/40320 - zt * t10;
t6 = 1/720 - zt * t8;
t4 = 1/24 - zt * t6;
t2 = 1/2 - zt * t4;
Pc = 1 - zt * t2;
v11 = 1/39916800 - zt * (1/6227020800);
v9 = 1/362880 - zt * v11;
v7 = 1/5040 - zt * v9;
v5 = 1/120 - zt * v7;
v3 = 1/6 - zt * v5;
wt = zt * v3;
Ps = dt - dt * wt;
CosT = Pc + rc;
SinT = Ps + rs;

# s0, c0: the table's floor(sin(k pi/256) 2^126) and floor(cos(k pi/256) 2^126).
sc = fx(s0 * cosd);
cs = fx(c0 * sind);
cc = fx(c0 * cosd);
ss = fx(s0 * sind);

{ dt in [0, 0.006135923151542565] /\ (d - dt) * 1b126 in [-2.58, 2.58] /\ d >= 0
  /\ rc in [-1b-139, 1b-139] /\ rs in [-1b-150, 1b-150]
  /\ S0 in [0, 1] /\ C0 in [0, 1] /\ S0 - s0 in [0, 1b-126] /\ C0 - c0 in [0, 1b-126]
  -> ((sc + cs) - (S0 * CosT + C0 * SinT)) * 1b126 in [-5.7, 5.7]    # claimed 5.7
  /\ ((sc - cs) - (S0 * CosT - C0 * SinT)) * 1b126 in [-5.7, 5.7]    # claimed 5.7
  /\ ((cc - ss) - (C0 * CosT - S0 * SinT)) * 1b126 in [-5.7, 5.7]    # claimed 5.7
  /\ ((cc + ss) - (C0 * CosT + S0 * SinT)) * 1b126 in [-5.7, 5.7] }  # claimed 5.7

# How the errors add up, step by step.
z - zt -> (z - d * d) + (d - dt) * (d + dt);
c12 - zt * (1/479001600) -> (c12 - z * f12) + (z - zt) * f12 + zt * (f12 - 1/479001600);
T10 - t10 -> (f10 - 1/3628800) - (c12 - zt * (1/479001600));
c10 - zt * t10 -> (c10 - z * T10) + (z - zt) * T10 + zt * (T10 - t10);
T8 - t8 -> (f8 - 1/40320) - (c10 - zt * t10);
c8 - zt * t8 -> (c8 - z * T8) + (z - zt) * T8 + zt * (T8 - t8);
T6 - t6 -> (f6 - 1/720) - (c8 - zt * t8);
c6 - zt * t6 -> (c6 - z * T6) + (z - zt) * T6 + zt * (T6 - t6);
T4 - t4 -> (f4 - 1/24) - (c6 - zt * t6);
c4 - zt * t4 -> (c4 - z * T4) + (z - zt) * T4 + zt * (T4 - t4);
T2 - t2 -> (f2 - 1/2) - (c4 - zt * t4);
c2 - zt * t2 -> (c2 - z * T2) + (z - zt) * T2 + zt * (T2 - t2);
cosd - CosT -> -(c2 - zt * t2) - rc;
u13 - zt * (1/6227020800) -> (u13 - z * f13) + (z - zt) * f13 + zt * (f13 - 1/6227020800);
U11 - v11 -> (f11 - 1/39916800) - (u13 - zt * (1/6227020800));
u11 - zt * v11 -> (u11 - z * U11) + (z - zt) * U11 + zt * (U11 - v11);
U9 - v9 -> (f9 - 1/362880) - (u11 - zt * v11);
u9 - zt * v9 -> (u9 - z * U9) + (z - zt) * U9 + zt * (U9 - v9);
U7 - v7 -> (f7 - 1/5040) - (u9 - zt * v9);
u7 - zt * v7 -> (u7 - z * U7) + (z - zt) * U7 + zt * (U7 - v7);
U5 - v5 -> (f5 - 1/120) - (u7 - zt * v7);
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
