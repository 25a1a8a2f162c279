# ring_row (swirl/fast/rotation.cc) and the kernel (rotation_entries.cc):
# the rotation tier's row bound. eps = 2^-53. One pixel's source column,
# ox, oy its offsets (s = ox^2 + oy^2 exact, R = sqrt s), crad and cang the
# parameters; the true values rs = R + crad, Q = rs / cang, A = atan2(oy, ox)
# and Cs = cos(A + Q), so that rs Cs + cen is the true column (cen = 160).
# The exact mapping (swirl/mapping.cc), as it rounds: rt = RN64(R),
# rm = RN53(RN64(rt + crad)), qm = RN64(rm / cang), th = RN64(A),
# am = RN53(RN64(th + qm)), cm = RN64(cos am), Xm = RN64(RN64(cm rm) + cen),
# the value it truncates; cos am = Cs + eta1 (am - (A + Q)), |eta1| <= 1.
# The rotation tier: r = RN53(R), rad = RN53(r + crad), q = RN53(rad / cang),
# k = RN53(rad / r); cq, sq the true cos q and sin q, so that
# ox cq - oy sq = R cos(A + q) = R (Cs + eta2 (q - Q)), |eta2| <= 1 (H = 0);
# cs = cq + d1 and sn = sq + d2 its values, within 2 eps (sin_cos_half.g
# proves 0.7 and 0.57 eps for |q| <= 1/2, sin_cos_small.g 1.35 and 1.2 eps
# for |q| <= 1, sin_cos_medium.g 1.72 and 1.43 eps
# for |q| <= 2^20; the C library's, used beyond, are taken within one unit
# of the last place); a = RN53(k cs), b = RN53(k sn),
# u = RN53(ox a), v = RN53(oy b) and t = RN53(u - v), which the kernel
# takes as the column less cen. The other columns and the rows are the same
# with other signs (rounding is symmetric): the column 160 - (u + v) is
# oy < 0, the row oy a + ox b is (ox, oy) -> (oy, -ox) with Cs = sin(A + Q)
# and cen = 100; a negative cang gives the same errors as -cang with other
# values of Cs, cq, sq, eta1 and eta2.
# With Rad = R + |crad| >= |rs| and M = Rad + R + 1, e's terms (at the
# row's largest r, which only makes them larger) are
#   A1 = 4 eps Rad (pi + Rad / |cang|),  A2 = 8 eps Rad M / |cang|,
#   A3 = 120 eps M  (and 340 eps, which nothing here needs).
# Xm - (cen + t) = N1 + N2 + N3 (the script checks the identity): N1 the
# roundings of the angles, N2 the radius' over cang, N3 the rest.
# Claimed: |N1| <= 0.751 A1, |N2| <= 0.374 A2, |N3| <= 0.159 A3, so
# |Xm - (cen + t)| <= 0.751 (A1 + A2 + A3) < e.
# Hypotheses: nothing is decided unless e < 1e-3, so A2 < 1e-3 and
# Rad / |cang| < 2^41; |crad| <= 2^30 (rotation_tier_applies); |rs| and R
# at most Rad, |ox| and |oy| at most R. Each rounded value's operand is
# either 0, which rounds exactly (every sum and product here is then 0 too),
# or at least 2^-1021 (binary64) or 2^-16000 (x87) in size, as stated:
# sums and products of the values here are multiples of 2^-1150 or so, and
# cos am is never 0. A quotient or product that comes out smaller (a huge
# cang) errs by at most 2^-1075, under 2^-1000 of e: left out.
#@-Eno-auto-dichotomy
#@-Eprecision=120
@rnd = float<ieee_64, ne>;
@x87 = float<x86_80, ne>;

# The true values.
R = sqrt(s);
rs = R + crad;
Rad = R + |crad|;
M = Rad + R + 1;
W = Rad / cang;
Q = rs / cang;

# The exact mapping.
rt = x87(R);
y1 = x87(rt + crad);
rm = rnd(y1);
qm = x87(rm / cang);
th = x87(A);
y2 = x87(th + qm);
am = rnd(y2);
Cang = Cs + eta1 * (am - (A + Q));
cm = x87(Cang);
pm = x87(cm * rm);
Xm = x87(pm + cen);

# The rotation tier.
r = rnd(R);
rad = rnd(r + crad);
q = rnd(rad / cang);
k = rnd(rad / r);
H = (ox * cq - oy * sq) / R - Cs - eta2 * (q - Q);
cs = cq + d1;
sn = sq + d2;
a = rnd(k * cs);
b = rnd(k * sn);
u = rnd(ox * a);
v = rnd(oy * b);
t = rnd(u - v);

# The error, in three parts, and e's terms.
N1 = -rs * eta2 * (q - rad / cang) + eta1 * rm * ((am - y2) + (y2 - (th + qm)) + (th - A) + (qm - rm / cang));
N2 = -rs * eta2 * (rad - rs) / cang + eta1 * rm * (rm - rs) / cang;
N3 = (Xm - (pm + cen)) + (pm - cm * rm) + (cm - Cang) * rm + Cs * (rm - rs)
     - (t - (u - v)) - (u - ox * a) + (v - oy * b) - ox * (a - k * cs) + oy * (b - k * sn)
     - (k - rs / R) * (ox * cs - oy * sn) - rs / R * (ox * d1 - oy * d2) - rs * H;
A1 = 4b-53 * Rad * (3.14159265358979 + W);
A2 = 8b-53 * Rad * M / cang;
A3 = 120b-53 * M;

{ s in [1, 35600] /\ crad in [-1b30, 1b30] /\ cang in [1b-41, 1b1024] /\ W in [1b-1024, 1b41]
  /\ cen in [100, 160] /\ ox / R in [-1, 1] /\ oy / R in [-1, 1]
  /\ eta1 in [-1, 1] /\ eta2 in [-1, 1] /\ Cs in [-1, 1] /\ cq in [-1, 1] /\ sq in [-1, 1]
  /\ d1 in [-2b-53, 2b-53] /\ d2 in [-2b-53, 2b-53] /\ H in [0, 0]
  /\ rs / Rad in [-1, 1] /\ R / Rad in [0, 1] /\ |Cang| in [1b-16000, 1]
  /\ |A| in [1b-16000, 3.1415927] /\ |rt + crad| in [1b-16000, 1b31] /\ |y1| in [1b-1021, 1b31]
  /\ |rm| in [1b-1074, 1b31] /\ |r + crad| in [1b-1021, 1b31] /\ |rad / cang| in [1b-1021, 1b42]
  /\ |rm / cang| in [1b-16000, 1b42] /\ |th + qm| in [1b-16000, 1b43] /\ |y2| in [1b-1021, 1b43]
  /\ |cm * rm| in [1b-16000, 1b32] /\ |pm + cen| in [1b-16000, 1b32] /\ |rad / r| in [1b-1021, 1b31]
  /\ |k * cs| in [1b-1021, 1b32] /\ |k * sn| in [1b-1021, 1b32] /\ |ox * a| in [1b-1021, 1b40]
  /\ |oy * b| in [1b-1021, 1b40] /\ |u - v| in [1b-1021, 1b40]
  -> Xm - (cen + t) - (N1 + N2 + N3) in [0, 0]
  /\ N1 / A1 in [-0.751, 0.751]   # claimed 0.751
  /\ N2 / A2 in [-0.374, 0.374]   # claimed 0.374
  /\ N3 / A3 in [-0.159, 0.159] }  # claimed 0.159

# The three parts are the whole error.
Xm - (cen + t) - (N1 + N2 + N3) -> 0;

# N1, the angle's roundings, over A1.
N1 / A1 -> (-eta2 * (rs / Rad) * ((q - rad / cang) / (rad / cang)) * ((rad / cang) / (3.14159265358979 + W))
           + eta1 * (rm / Rad) * (((am - y2) / y2) * (y2 / (3.14159265358979 + W))
                                 + ((y2 - (th + qm)) / (th + qm)) * ((th + qm) / (3.14159265358979 + W))
                                 + ((th - A) / A) * (A / (3.14159265358979 + W))
                                 + ((qm - rm / cang) / (rm / cang)) * ((rm / cang) / (3.14159265358979 + W)))) / 4b-53;
(rad / cang) / (3.14159265358979 + W) -> (rad / Rad) * (W / (3.14159265358979 + W));
(rm / cang) / (3.14159265358979 + W) -> (rm / Rad) * (W / (3.14159265358979 + W));
W / (3.14159265358979 + W) -> 1 / (1 + 3.14159265358979 / W);
y2 / (3.14159265358979 + W) -> (1 + (y2 - (th + qm)) / (th + qm)) * ((th + qm) / (3.14159265358979 + W));
(th + qm) / (3.14159265358979 + W) -> th / (3.14159265358979 + W) + (1 + (qm - rm / cang) / (rm / cang)) * ((rm / cang) / (3.14159265358979 + W));
rad / Rad -> (1 + (rad - (r + crad)) / (r + crad)) * ((r + crad) / Rad);
(r + crad) / Rad -> rs / Rad + ((r - R) / R) * (R / Rad);
rm / Rad -> (1 + (rm - y1) / y1) * (y1 / Rad);
y1 / Rad -> (1 + (y1 - (rt + crad)) / (rt + crad)) * ((rt + crad) / Rad);
(rt + crad) / Rad -> rs / Rad + ((rt - R) / R) * (R / Rad);

# N2, the radius' roundings over cang, over A2.
N2 / A2 -> (-eta2 * (rs / Rad) * ((rad - rs) / M) + eta1 * (rm / Rad) * ((rm - rs) / M)) / 8b-53;
(rad - rs) / M -> ((rad - (r + crad)) / (r + crad)) * ((r + crad) / M) + ((r - R) / R) * (R / M);
(r + crad) / M -> (rs / Rad) * (Rad / M) + ((r - R) / R) * (R / M);
(rm - rs) / M -> ((rm - y1) / y1) * (y1 / M) + ((y1 - (rt + crad)) / (rt + crad)) * ((rt + crad) / M) + ((rt - R) / R) * (R / M);
y1 / M -> (1 + (y1 - (rt + crad)) / (rt + crad)) * ((rt + crad) / M);
(rt + crad) / M -> (rs / Rad) * (Rad / M) + ((rt - R) / R) * (R / M);
Rad / M -> 1 / (1 + (R + 1) / Rad);
R / M -> 1 / (1 + (Rad + 1) / R);

# N3, the rest, over A3.
N3 / A3 -> ((Xm - (pm + cen)) / M + (pm - cm * rm) / M + (cm - Cang) * rm / M + Cs * ((rm - rs) / M)
           - (t - (u - v)) / M - (u - ox * a) / M + (v - oy * b) / M - ox * (a - k * cs) / M + oy * (b - k * sn) / M
           - ((k - rs / R) * R / M) * ((ox * cs - oy * sn) / R) - (rs / Rad) * (Rad / M) * ((ox / R) * d1 - (oy / R) * d2)
           - (rs / Rad) * (Rad / M) * H) / 120b-53;
(Xm - (pm + cen)) / M -> ((Xm - (pm + cen)) / (pm + cen)) * ((pm + cen) / M);
(pm + cen) / M -> (pm / M) + cen / M;
pm / M -> (1 + (pm - cm * rm) / (cm * rm)) * (cm * rm / M);
cm * rm / M -> cm * (rm / Rad) * (Rad / M);
(pm - cm * rm) / M -> ((pm - cm * rm) / (cm * rm)) * (cm * rm / M);
(cm - Cang) * rm / M -> ((cm - Cang) / Cang) * Cang * (rm / Rad) * (Rad / M);
(t - (u - v)) / M -> ((t - (u - v)) / (u - v)) * (u / M - v / M);
u / M -> (1 + (u - ox * a) / (ox * a)) * (ox / R) * (a * R / M);
v / M -> (1 + (v - oy * b) / (oy * b)) * (oy / R) * (b * R / M);
(u - ox * a) / M -> ((u - ox * a) / (ox * a)) * (ox / R) * (a * R / M);
(v - oy * b) / M -> ((v - oy * b) / (oy * b)) * (oy / R) * (b * R / M);
a * R / M -> (1 + (a - k * cs) / (k * cs)) * cs * (k * R / M);
b * R / M -> (1 + (b - k * sn) / (k * sn)) * sn * (k * R / M);
ox * (a - k * cs) / M -> ((a - k * cs) / (k * cs)) * (ox / R) * cs * (k * R / M);
oy * (b - k * sn) / M -> ((b - k * sn) / (k * sn)) * (oy / R) * sn * (k * R / M);
k * R / M -> (1 + (k - rad / r) / (rad / r)) * (rad / Rad) * (Rad / M) * (R / r);
R / r -> 1 / (1 + (r - R) / R);
(k - rs / R) * R / M -> ((k - rad / r) / (rad / r)) * (rad / Rad) * (Rad / M) * (R / r)
                        + ((rad - rs) / M) * (R / r) - (rs / Rad) * (Rad / M) * ((r - R) / r);
(r - R) / r -> ((r - R) / R) / (1 + (r - R) / R);
(ox * cs - oy * sn) / R -> (ox / R) * cs - (oy / R) * sn;
