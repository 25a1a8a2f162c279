# far_entries (swirl/fast/stored_far.cc): the far form's coordinate bound e.
# C: the true cos ang (or sin ang, with 100 for 160: the row is the same
# with a smaller centre, hence a smaller error against the same e);
# cs = C + d, the far form's binary64 value, d within 36 eps (eps = 2^-53;
# quarter_turns.g and sin_cos_small.g prove 1.17 + 1.7 eps);
# Xm = RN64(RN64(RN64(C) rad) + 160), the mapping's column (x87 format);
# tx = RN53(cs rad), the far form's, and
# e = RN53(RN53(40 eps RN53(rad + 200)) + RN53(eps |tx|)) the bound it
# compares tx - n with (with ty = 0: e only grows with |ty|, every step
# being monotonic). Rounding to nearest is symmetric, so the product's
# error is modelled on a = |cs|, ta = |tx|; rad > 0 stands for both signs.
# Products a rad below 2^-960 are left out: their rounding errs by under
# 2^-1013, far inside the 8000 eps of e. |c rad| >= 2^-2100 follows from
# the bounds on C and rad.
# Claimed: |Xm - (tx + 160)| <= 0.91 e < e, so that where |tx - n| > e the
# mapping's column truncates as tx + 160 does.
#@-Eprecision=120
#@-Eno-auto-dichotomy
@rnd = float<ieee_64, ne>;
@x87 = float<x86_80, ne>;

c = x87(C);
pm = x87(c * rad);
Xm = x87(pm + 160);
ta = rnd(a * rad);
R = rnd(rad + 200);
Ac = rnd(40b-53 * R);
Bc = rnd(1b-53 * ta);
e = rnd(Ac + Bc);
x = Ac / (Ac + Bc);
errA = (Xm - (pm + 160)) + (pm - c * rad) + (c - C) * rad - d * rad;
errB = a * rad - ta;

{ |C| in [1b-1076, 1] /\ d in [-36b-53, 36b-53] /\ a in [0, 1.01] /\ rad in [1b-1000, 1b31]
  /\ a * rad in [1b-960, 1b32] /\ |c * rad| in [1b-2100, 1b32] /\ |pm + 160| in [1b-16382, 1b32]
  -> (errA + errB) / e in [-0.91, 0.91] }  # claimed 0.91

$ x in 64;
(errA + errB) / e -> (errA / Ac * x + errB / Bc * (1 - x)) * ((Ac + Bc) / e);
x -> 1 / (1 + Bc / Ac);
Bc / Ac -> (Bc / rad) * (rad / Ac);
Bc / rad -> 1b-53 * a * (1 + (ta - a * rad) / (a * rad)) * (1 + (Bc - 1b-53 * ta) / (1b-53 * ta));
1 - x -> Bc / (Ac + Bc);
errA / Ac -> (Xm - (pm + 160)) / (pm + 160) * ((pm + 160) / Ac) + (pm - c * rad) / (c * rad) * c * (rad / Ac)
             + (c - C) / C * C * (rad / Ac) - d * (rad / Ac);
(pm + 160) / Ac -> c * (1 + (pm - c * rad) / (c * rad)) * (rad / Ac) + 160 / Ac;
rad / Ac -> (rad / (rad + 200)) * ((rad + 200) / R) * (R / Ac);
rad / (rad + 200) -> 1 / (1 + 200 / rad);
(rad + 200) / R -> 1 / (1 + (R - (rad + 200)) / (rad + 200));
R / Ac -> 1 / (40b-53 * (1 + (Ac - 40b-53 * R) / (40b-53 * R)));
errB / Bc -> -((ta - a * rad) / (a * rad)) * ((a * rad) / ta) * (ta / Bc);
(a * rad) / ta -> 1 / (1 + (ta - a * rad) / (a * rad));
ta / Bc -> 1b53 / (1 + (Bc - 1b-53 * ta) / (1b-53 * ta));
(Ac + Bc) / e -> 1 / (1 + (e - (Ac + Bc)) / (Ac + Bc));
