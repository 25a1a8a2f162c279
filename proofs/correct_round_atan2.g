# wide_atan2 (numeric/correct_round.cc): atan2(oy, ox) of whole numbers,
# not both zero, |ox| and |oy| below 2^20, in wide fixed point with F = 128
# (Wide<3>) and F = 320 (Wide<6>) bits after the point, U = 2^-F.
# theta0 is the C library's atan2(oy, ox), a double; the code returns
# theta0 + w with w = u + u^3/6 + 3u^5/40 + 5u^7/112 evaluated as below, and
# the true angle is theta = theta0 + asin(Ut), Ut = (C oy - S ox) / r =
# sin(theta - theta0), C and S the true cos and sin of theta0,
# r = sqrt(ox^2 + oy^2). theta0 taken by from_double and the sum are exact
# (|theta0| >= 2^-21 or theta0 = pi, so theta0 is a multiple of U), and so
# the error of the result is that of w. The code's operations:
# c and s from wide_sin_cos, within 61 U (F = 128) and 110 U (F = 320) of C
# and S: taken as given, proved by correct_round_reduce.g,
# correct_round_series.g and correct_round_terms.sollya (the reduced angle's
# 2.9 or 3.45 U, at most 21 or 39 terms after the first of 2.7 U each, and
# the rest of the series below 1 U); c oy and s ox exact (times_whole: whole
# numbers, the products far below 2^63) and their difference v exact; y from
# inverse_sqrt(ox^2 + oy^2), y r - 1 within 2^40 U (inverse_sqrt.g, which
# gives 17960 U for the picture's offsets); then u = v y, u^2 = u u,
# u^3 = u^2 u, u^5 = u^3 u^2, u^7 = u^5 u^2, each cut toward zero (Wide's
# operator*: magnitudes multiplied, cut below U); the times 3 and times 5
# exact; the divisions by 6, 40 and 112 cut toward zero (over); the sums
# exact.
# Also taken as given: |ox| / r, |oy| / r <= 1; |Ut| <= 2^-40, which holds
# whenever the C library's atan2 is within 2^-40 of the true angle (a few
# units of 2^-53 in practice); and asin(Ut) = A + R with A the four terms
# for Ut and |R| <= 2^-364: R = sum over k >= 4 of c_k Ut^(2k + 1) with
# c_k = (2k)! / (4^k k!^2 (2k + 1)) decreasing from c_4 = 35/1152 < 2^-5,
# so |R| <= 2^-5 |Ut|^9 / (1 - Ut^2) <= 2^-364.
# Claimed: the result within 127.2 U of atan2 at F = 128 and within
# 225.3 U at F = 320, far inside cr_decided's allowance of 2^20 U. Most of
# it is c's and s's errors, counted (|oy| + |ox|) / r <= 2 times.
#@-Eno-auto-dichotomy
#@-Eprecision=1000
@fx128 = fixed<-128,zr>;
@fx320 = fixed<-320,zr>;

Ut = (C * oy - S * ox) / r;
A = Ut + Ut * Ut * Ut / 6 + 3 * (Ut * Ut * Ut * Ut * Ut) / 40 + 5 * (Ut * Ut * Ut * Ut * Ut * Ut * Ut) / 112;

va = ca * oy - sa * ox;
ua = fx128(va * ya);
p2a = fx128(ua * ua);
p3a = fx128(p2a * ua);
p5a = fx128(p3a * p2a);
p7a = fx128(p5a * p2a);
t3a = fx128(p3a / 6);
t5a = fx128(3 * p5a / 40);
t7a = fx128(5 * p7a / 112);
wa = ua + t3a + t5a + t7a;

vb = cb * oy - sb * ox;
ub = fx320(vb * yb);
p2b = fx320(ub * ub);
p3b = fx320(p2b * ub);
p5b = fx320(p3b * p2b);
p7b = fx320(p5b * p2b);
t3b = fx320(p3b / 6);
t5b = fx320(3 * p5b / 40);
t7b = fx320(5 * p7b / 112);
wb = ub + t3b + t5b + t7b;

{ ox / r in [-1, 1] /\ oy / r in [-1, 1] /\ Ut in [-1b-40, 1b-40] /\ R in [-1b-364, 1b-364]
  /\ (ca - C) * 1b128 in [-61, 61] /\ (sa - S) * 1b128 in [-61, 61] /\ (ya * r - 1) * 1b128 in [-1.1e12, 1.1e12]
  /\ (cb - C) * 1b320 in [-110, 110] /\ (sb - S) * 1b320 in [-110, 110] /\ (yb * r - 1) * 1b320 in [-1.1e12, 1.1e12]
  -> (wa - (A + R)) * 1b128 in [-127.2, 127.2]     # claimed 127.2
  /\ (wb - (A + R)) * 1b320 in [-225.3, 225.3] }   # claimed 225.3

# The error of w: u's, and each power's cut and the error it carries.
(wa - (A + R)) * 1b128 -> (ua - Ut) * 1b128 + (t3a - p3a / 6) * 1b128 + (p3a - Ut * Ut * Ut) * 1b128 / 6
     + (t5a - 3 * p5a / 40) * 1b128 + 3 * ((p5a - Ut * Ut * Ut * Ut * Ut) * 1b128) / 40
     + (t7a - 5 * p7a / 112) * 1b128 + 5 * ((p7a - Ut * Ut * Ut * Ut * Ut * Ut * Ut) * 1b128) / 112 - R * 1b128;
(ua - Ut) * 1b128 -> (ua - va * ya) * 1b128 + ((ca - C) * 1b128 * (oy / r) - (sa - S) * 1b128 * (ox / r)) * (ya * r)
     + Ut * ((ya * r - 1) * 1b128);
(p2a - Ut * Ut) * 1b128 -> (p2a - ua * ua) * 1b128 + (ua - Ut) * 1b128 * (ua + Ut);
(p3a - Ut * Ut * Ut) * 1b128 -> (p3a - p2a * ua) * 1b128 + (p2a - Ut * Ut) * 1b128 * ua + Ut * Ut * ((ua - Ut) * 1b128);
(p5a - Ut * Ut * Ut * Ut * Ut) * 1b128 -> (p5a - p3a * p2a) * 1b128 + (p3a - Ut * Ut * Ut) * 1b128 * p2a
     + Ut * Ut * Ut * ((p2a - Ut * Ut) * 1b128);
(p7a - Ut * Ut * Ut * Ut * Ut * Ut * Ut) * 1b128 -> (p7a - p5a * p2a) * 1b128 + (p5a - Ut * Ut * Ut * Ut * Ut) * 1b128 * p2a
     + Ut * Ut * Ut * Ut * Ut * ((p2a - Ut * Ut) * 1b128);

(wb - (A + R)) * 1b320 -> (ub - Ut) * 1b320 + (t3b - p3b / 6) * 1b320 + (p3b - Ut * Ut * Ut) * 1b320 / 6
     + (t5b - 3 * p5b / 40) * 1b320 + 3 * ((p5b - Ut * Ut * Ut * Ut * Ut) * 1b320) / 40
     + (t7b - 5 * p7b / 112) * 1b320 + 5 * ((p7b - Ut * Ut * Ut * Ut * Ut * Ut * Ut) * 1b320) / 112 - R * 1b320;
(ub - Ut) * 1b320 -> (ub - vb * yb) * 1b320 + ((cb - C) * 1b320 * (oy / r) - (sb - S) * 1b320 * (ox / r)) * (yb * r)
     + Ut * ((yb * r - 1) * 1b320);
(p2b - Ut * Ut) * 1b320 -> (p2b - ub * ub) * 1b320 + (ub - Ut) * 1b320 * (ub + Ut);
(p3b - Ut * Ut * Ut) * 1b320 -> (p3b - p2b * ub) * 1b320 + (p2b - Ut * Ut) * 1b320 * ub + Ut * Ut * ((ub - Ut) * 1b320);
(p5b - Ut * Ut * Ut * Ut * Ut) * 1b320 -> (p5b - p3b * p2b) * 1b320 + (p3b - Ut * Ut * Ut) * 1b320 * p2b
     + Ut * Ut * Ut * ((p2b - Ut * Ut) * 1b320);
(p7b - Ut * Ut * Ut * Ut * Ut * Ut * Ut) * 1b320 -> (p7b - p5b * p2b) * 1b320 + (p5b - Ut * Ut * Ut * Ut * Ut) * 1b320 * p2b
     + Ut * Ut * Ut * Ut * Ut * ((p2b - Ut * Ut) * 1b320);
