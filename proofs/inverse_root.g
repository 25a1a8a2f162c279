# inverse_root and times (swirl/fast/stored_angle.cc): the near form's
# cos Theta = ax / r (or sin Theta = ay / r) as the double-double
# times(ax, inverse_root(s)), s = ax^2 + ay^2 from 1 to 160^2 + 100^2 and
# r = sqrt(s), so 1 <= r <= 189; ax = A r with 0 <= A <= 1. u1 =
# RN53(1 / RN53(r)) (sqrt and division correctly rounded), p + pe = u1^2
# and m + me = p s exactly (Dekker's product), t = RN53(RN53(RN53(1 - m) -
# me) - RN53(pe s)) and u.lo = RN53(RN53(u1 t) 0.5); then hi + e = ax u1
# exactly and lo = RN53(e + RN53(ax u.lo)). With y = u1 r and
# tau = 1 - y^2 = 1 - s u1^2, the Newton step leaves
# y (1 + tau / 2) - 1 = -tau^2 (3 + tau) / (4 (y (1 + tau / 2) + 1)).
# Claimed: u1 + u.lo within 0.79 2^-102 of 1 / r relative, hi + lo within
# 0.52 2^-101 of A, and |lo| at most 0.76 2^-51.
#@-Eprecision=120
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;

s = R * R;
sq = rnd(R);
u1 = rnd(1 / sq);
p = rnd(u1 * u1);
pe = u1 * u1 - p;
m = rnd(p * s);
me = p * s - m;
t1 = rnd(1 - m);
t2 = rnd(t1 - me);
t3 = rnd(pe * s);
t = rnd(t2 - t3);
l0 = rnd(u1 * t);
ulo = rnd(l0 * 0.5);
k = A * R;
ahi = rnd(k * u1);
aerr = k * u1 - ahi;
kl = rnd(k * ulo);
alo = rnd(aerr + kl);
y = u1 * R;
tau = 1 - s * u1 * u1;
Rel = (u1 + ulo) * R - 1;

{ R in [1, 189] /\ A in [0, 1]
  -> Rel * 1b102 in [-0.79, 0.79]  # claimed 0.79
  /\ (ahi + alo - A) * 1b101 in [-0.52, 0.52]  # claimed 0.52
  /\ alo * 1b51 in [-0.76, 0.76] }  # claimed 0.76

$ t in (-1b-900, 1b-900);
Rel -> y * ((ulo - u1 * t * 0.5) / u1 + (t - tau) * 0.5) + (y * (1 + tau / 2) - 1);
y * (1 + tau / 2) - 1 -> -(tau * tau) * (3 + tau) / (4 * (y * (1 + tau / 2) + 1));
tau -> 1 - y * y;
y -> (1 + (u1 - 1 / sq) / (1 / sq)) / (1 + (sq - R) / R);
(ulo - u1 * t * 0.5) / u1 -> ((ulo - l0 * 0.5) / (l0 * 0.5)) * (l0 * 0.5 / u1) + ((l0 - u1 * t) / (u1 * t)) * t * 0.5;
l0 * 0.5 / u1 -> t * 0.5 * (1 + (l0 - u1 * t) / (u1 * t));
t - tau -> (t - (t2 - t3)) + (t2 - (t1 - me)) + (t1 - (1 - m)) - (t3 - pe * s);
pe * s -> -((p - u1 * u1) / (u1 * u1)) * (y * y);
p * s -> (1 + (p - u1 * u1) / (u1 * u1)) * (y * y);
m -> p * s + (m - p * s);
ahi + alo - A -> (alo - (aerr + kl)) + (kl - k * ulo) + A * Rel;
k * ulo -> A * (y * (ulo / u1));
ulo / u1 -> (ulo - u1 * t * 0.5) / u1 + t * 0.5;
