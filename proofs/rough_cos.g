# rough_cos (numeric/sin_cos_quick.h): cos a in binary64 from the quick
# reduction, every operation rounded to nearest as the code performs it.
# D, the true rest, |D| <= pi/512; dfix within 2.58 U = 2.58 2^-62 of it
# (quick_reduce.g, its sign d_negative applied); s0f and c0f the table's
# floor(sin(k pi/256) 2^62) and floor(cos(k pi/256) 2^62) times 2^-62,
# converted to binary64. cos D = Pc + rc, sin D = Ps + rs with the
# remainders bounded by rough_cos.sollya.
# Claimed: cos and sin of k pi/256 + D (the one j picks, exactly) within
# 0.64 2^-51 of the true value.
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;

delta = rnd(dfix);
z = rnd(delta * delta);
k720 = rnd(1 / 720);
k24 = rnd(1 / 24);
k120 = rnd(1 / 120);
k6 = rnd(1 / 6);
q3 = rnd(z * k720);
p2 = rnd(k24 - q3);
q2 = rnd(z * p2);
p1 = rnd(0.5 - q2);
q1 = rnd(z * p1);
c = rnd(1 - q1);
r5 = rnd(z * k120);
m3 = rnd(k6 - r5);
w = rnd(z * m3);
dw = rnd(delta * w);
s = rnd(delta - dw);
s0 = rnd(s0f);
c0 = rnd(c0f);
a1 = rnd(c0 * c);
a2 = rnd(s0 * s);
cos_r = rnd(a1 - a2);
b1 = rnd(s0 * c);
b2 = rnd(c0 * s);
sin_r = rnd(b1 + b2);

# The true values.
Zt = D * D;
t2 = 1/24 - Zt * (1/720);
t1 = 1/2 - Zt * t2;
CosT = 1 - Zt * t1 + rc;
n3 = 1/6 - Zt * (1/120);
wt = Zt * n3;
SinT = D - D * wt + rs;

{ D in [-0.006135923151542565, 0.006135923151542565] /\ (dfix - D) * 1b62 in [-2.58, 2.58]
  /\ rc in [-1b-74, 1b-74] /\ rs in [-1b-63, 1b-63]
  /\ S0 in [0, 1] /\ C0 in [0, 1] /\ S0 - s0f in [0, 1b-62] /\ C0 - c0f in [0, 1b-62]
  -> (cos_r - (C0 * CosT - S0 * SinT)) * 1b51 in [-0.64, 0.64]    # claimed 0.64
  /\ (sin_r - (S0 * CosT + C0 * SinT)) * 1b51 in [-0.64, 0.64] }  # claimed 0.64

# How the errors add up, step by step.
delta - D -> (delta - dfix) + (dfix - D);
z - Zt -> (z - delta * delta) + (delta - D) * (delta + D);
q3 - Zt * (1/720) -> (q3 - z * k720) + (z - Zt) * k720 + Zt * (k720 - 1/720);
p2 - t2 -> (p2 - (k24 - q3)) + (k24 - 1/24) - (q3 - Zt * (1/720));
q2 - Zt * t2 -> (q2 - z * p2) + (z - Zt) * p2 + Zt * (p2 - t2);
p1 - t1 -> (p1 - (0.5 - q2)) - (q2 - Zt * t2);
q1 - Zt * t1 -> (q1 - z * p1) + (z - Zt) * p1 + Zt * (p1 - t1);
c - CosT -> (c - (1 - q1)) - (q1 - Zt * t1) - rc;
r5 - Zt * (1/120) -> (r5 - z * k120) + (z - Zt) * k120 + Zt * (k120 - 1/120);
m3 - n3 -> (m3 - (k6 - r5)) + (k6 - 1/6) - (r5 - Zt * (1/120));
w - wt -> (w - z * m3) + (z - Zt) * m3 + Zt * (m3 - n3);
dw - D * wt -> (dw - delta * w) + (delta - D) * w + D * (w - wt);
s - SinT -> (s - (delta - dw)) + (delta - D) - (dw - D * wt) - rs;
c0 - C0 -> (c0 - c0f) + (c0f - C0);
s0 - S0 -> (s0 - s0f) + (s0f - S0);
cos_r - (C0 * CosT - S0 * SinT) -> (cos_r - (a1 - a2)) + (a1 - c0 * c) + (c0 - C0) * c + C0 * (c - CosT)
                                  - (a2 - s0 * s) - (s0 - S0) * s - S0 * (s - SinT);
sin_r - (S0 * CosT + C0 * SinT) -> (sin_r - (b1 + b2)) + (b1 - s0 * c) + (s0 - S0) * c + S0 * (c - CosT)
                                  + (b2 - c0 * s) + (c0 - C0) * s + C0 * (s - SinT);
