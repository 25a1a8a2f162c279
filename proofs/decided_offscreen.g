# decided_offscreen (swirl/quick_coordinate.h): the window about a source
# coordinate from the rough cosine. c: the true cos a; v = RN64(c), the
# mapping's 64-bit value; Xm = RN64(RN64(v rad) + centre), the mapping's
# coordinate; approx within 2^-51 of c (rough_cos.g); x, e, lo, hi as the
# code computes them in binary64; N = 2^-49 rad + 2, the window's size.
# rad > 0 stands for both signs (v and approx take either sign). Zero
# products and sums are exact; any other lies far above the bounds below.
# Claimed: |Xm - x| <= 0.38 N, and the computed ends lie within 0.063 N of
# x -+ N; so 0.38 + 0.063 < 1 and Xm lies strictly between lo and hi.
#@-Eno-auto-dichotomy
@x87 = float<x86_80, ne>;
@rnd = float<ieee_64, ne>;

v = x87(c);
p = x87(v * rad);
Xm = x87(p + centre);
p53 = rnd(approx * rad);
x = rnd(p53 + centre);
e = rnd(rad * 1b-49 + 2);
lo = rnd(x - e);
hi = rnd(x + e);
N = rad * 1b-49 + 2;

{ c in [-1, 1] /\ |c| >= 1b-1076 /\ approx - c in [-1b-51, 1b-51] /\ |approx| >= 1b-900 /\ |v| >= 1b-1076
  /\ rad in [1b-4, 1b63] /\ centre in [100, 160]
  /\ |p + centre| >= 1b-16382 /\ |p53 + centre| >= 1b-1022 /\ |x - e| >= 1b-1022 /\ |x + e| >= 1b-1022
  -> (Xm - x) / N in [-0.38, 0.38]             # claimed 0.38
  /\ ((x - lo) - N) / N in [-0.063, 0.063]       # claimed 0.063
  /\ ((hi - x) - N) / N in [-0.063, 0.063] }     # claimed 0.063

# How the errors add up, step by step.
rad / N -> 1 / (1b-49 + 2 / rad);
(Xm - x) / N -> (Xm - (p + centre)) / (p + centre) * ((p + centre) / N) + (p - v * rad) / (v * rad) * v * (rad / N)
                + (v - c) * (rad / N) + (c - approx) * (rad / N)
                - (x - (p53 + centre)) / (p53 + centre) * ((p53 + centre) / N) - (p53 - approx * rad) / (approx * rad) * approx * (rad / N);
(p + centre) / N -> p / rad * (rad / N) + centre / N;
(p53 + centre) / N -> p53 / rad * (rad / N) + centre / N;
p / rad -> v * (1 + (p - v * rad) / (v * rad));
p53 / rad -> approx * (1 + (p53 - approx * rad) / (approx * rad));
((x - lo) - N) / N -> -(lo - (x - e)) / (x - e) * ((x - e) / N) + (e - N) / N;
((hi - x) - N) / N -> (hi - (x + e)) / (x + e) * ((x + e) / N) + (e - N) / N;
(x - e) / N -> x / N - e / N;
(x + e) / N -> x / N + e / N;
x / N -> (x - (p53 + centre)) / (p53 + centre) * ((p53 + centre) / N) + (p53 + centre) / N;
e / N -> 1 + (e - N) / N;
# Apart, the sizes of rad where 2 dominates N and where 2^-49 rad does.
$ rad in (1b4, 1b8, 1b12, 1b16, 1b20, 1b30, 1b40, 1b50);
