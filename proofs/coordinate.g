# coordinate (swirl/fast/stored_near.cc): the near form's decision that a
# coordinate truncates as t = v rad does. C: the true cos ang (or sin ang);
# v = vh + vl, the near form's double-double, within 2^-90 of C (rotated.g),
# |vl| <= 2^-40 (rotated.g), so |vh| <= 1 + 2^-40; rad, a double, at least 2^-63 in size where it
# is not 0 (the sum of the square root's 64 bits and crad, rad = 0 deciding
# nothing: dist = 0); k = 160 or 100, the centre. The mapping's coordinate
# is X = RN64(RN64(RN64(C) rad) + k) (x87 format). The near form forms
# p + pe = vh rad exactly (Dekker's product or a fused one; where pe would
# underflow it loses du, under 2^-1000), n the whole number nearest p,
# dist = (p - n) + w with w = RN53(pe + RN53(vl rad)) (p - n exact), and
# e = RN53(2^-63 RN53(RN53(RN53(|rad| + |p|) + k) + 1)). As |dist| > e
# means |(p - n) + w| > e (rounding is monotonic), the entry's truncation
# is right where |X - (n + k + (p - n) + w)| = |X - (p + w + k)| < e.
# Rounding to nearest is symmetric: negating C and v negates each value but
# k's, so vh > 0 with k added (Ep) and subtracted (En) covers both signs,
# and rad > 0 both of rad's. vh = RN53(a.hi - b.hi phi1) (rotated.g) is 0
# only where a.hi and phi1 are (|b.hi phi1| < 2^-19 lies below every other
# |a.hi|, at least 1/189), and then v = 0 and nothing is decided; C is 0
# only for sin 0, the same. |c rad| >= 2^-2100 follows from the bounds on C
# and rad; a sum pm -+ k is 0 (exact) or far above 2^-16382.
# Claimed: |X - (p + w + k)| <= 0.77 e, so that where |dist| > e the
# mapping's coordinate truncates as the near form's.
#@-Eprecision=120
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;
@x87 = float<x86_80, ne>;

c = x87(C);
pm = x87(c * rad);
Xp = x87(pm + k);
Xn = x87(pm - k);
v = vh + vl;
p = rnd(vh * rad);
pe = vh * rad - p + du;
ql = rnd(vl * rad);
w = rnd(pe + ql);
s1 = rnd(rad + p);
s2 = rnd(s1 + k);
S = rnd(s2 + 1);
e = rnd(1b-63 * S);
T1 = rad + p;
T = T1 + (k + 1);
x = T1 / T;
Ep = Xp - (p + w + k);
En = Xn - (p + w - k);

{ |C| in [1b-1076, 1] /\ v - C in [-1b-90, 1b-90] /\ vh in [1b-1074, 1.00000000001] /\ vl in [-1b-40, 1b-40]
  /\ rad in [1b-63, 1b31] /\ k in [100, 160] /\ du in [-1b-1000, 1b-1000] /\ |c * rad| in [1b-2100, 1b32]
  /\ |pm + k| in [1b-16000, 1b33] /\ |pm - k| in [1b-16000, 1b33]
  -> Ep / e in [-0.77, 0.77] /\ En / e in [-0.77, 0.77] }  # claimed 0.77

# How the errors add up: relative to T = |rad| + |p| + k + 1, those of the
# mapping's three roundings and of v in the part x = (|rad| + |p|) / T,
# that of the sum with k in the part 1 - x.
$ vh in (1b-900);
$ x in 32;
Ep / e -> (Ep / T) * (T / e);
En / e -> (En / T) * (T / e);
Ep / T -> ((Xp - (pm + k)) / (pm + k)) * ((pm / T1) * x + (k / (k + 1)) * (1 - x))
          + ((pm - c * rad) / (c * rad)) * ((c * rad / T1) * x) + ((c - C) / C) * ((C * rad / T1) * x)
          + ((C - v) * (rad / T1) - (du / rad + (w - (pe + ql)) / rad + (ql - vl * rad) / rad) * (rad / T1)) * x;
En / T -> ((Xn - (pm - k)) / (pm - k)) * ((pm / T1) * x - (k / (k + 1)) * (1 - x))
          + ((pm - c * rad) / (c * rad)) * ((c * rad / T1) * x) + ((c - C) / C) * ((C * rad / T1) * x)
          + ((C - v) * (rad / T1) - (du / rad + (w - (pe + ql)) / rad + (ql - vl * rad) / rad) * (rad / T1)) * x;
pm / T1 -> (c * rad / T1) * (1 + (pm - c * rad) / (c * rad));
c * rad / T1 -> (C * rad / T1) * (1 + (c - C) / C);
C * rad / T1 -> 1 / (1 / vh + p / (vh * rad)) + (vl - (v - C)) * (rad / T1);
C * rad / T1 -> C * (rad / T1);
p / (vh * rad) -> 1 + (p - vh * rad) / (vh * rad);
rad / T1 -> 1 / (1 + p / rad);
p / rad -> vh * (p / (vh * rad));
(ql - vl * rad) / rad -> (ql - vl * rad) / (vl * rad) * vl;
(w - (pe + ql)) / rad -> (w - (pe + ql)) / (pe + ql) * ((pe + ql) / rad);
(pe + ql) / rad -> du / rad - ((p - vh * rad) / (vh * rad)) * vh + vl + (ql - vl * rad) / rad;
T / e -> 1b63 / ((1 + (e - 1b-63 * S) / (1b-63 * S)) * (S / T));
S / T -> (S / (s2 + 1)) * ((s2 + 1) / T);
(s2 + 1) / T -> 1 + ((s2 - (s1 + k)) / (s1 + k)) * ((s1 + k) / T) + ((s1 - T1) / T1) * x;
(s1 + k) / T -> 1 + ((s1 - T1) / T1) * x - 1 / T;
