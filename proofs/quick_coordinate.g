# quick_coordinate (swirl/quick_coordinate.h): how far the mapping's
# coordinate can lie from the one the quick evaluation gives. c: the true
# cos a or sin a; v = RN64(c), the mapping's 64-bit value (x87 format);
# Xm = RN64(RN64(v rad) + centre), the mapping's coordinate; a = approx
# 2^-62, within 2^-58 of c (quick_finish.g proves 5.7 2^-62);
# X = a rad + centre, which the code computes exactly in integers;
# D = 2^-57 rad + 2^-48, the margin the code allows (its D 2^-s).
# rad > 0 stands for both signs (v and a take either sign). c is 0 only for
# sin 0, where every step is exact; a sum p + centre (centre >= 100) is 0
# or far above 2^-16382.
# Claimed: |Xm - X| <= 0.53 D, so that Xm lies inside X -+ D.
#@-Eno-auto-dichotomy
@x87 = float<x86_80, ne>;

v = x87(c);
p = x87(v * rad);
Xm = x87(p + centre);
X = a * rad + centre;
D = rad * 1b-57 + 1b-48;

{ c in [-1, 1] /\ |c| >= 1b-1076 /\ a - c in [-1b-58, 1b-58] /\ rad in [1b-4, 1b63] /\ centre in [100, 160]
  /\ |p + centre| >= 1b-16382
  -> (Xm - X) / D in [-0.53, 0.53] }  # claimed 0.53

# How the errors add up, step by step.
(Xm - X) / D -> (Xm - (p + centre)) / (p + centre) * ((p + centre) / D) + (p - v * rad) / (v * rad) * v * (rad / D)
                + (v - a) * (rad / D);
rad / D -> 1 / (1b-57 + 1b-48 / rad);
(p + centre) / D -> p / rad * (rad / D) + centre / D;
p / rad -> v * (1 + (p - v * rad) / (v * rad));
