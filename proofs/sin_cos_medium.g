# sin_cos_medium (numeric/sin_cos_medium.h): the reduction of q by pi/2 in
# binary64, every operation rounded to nearest as the code performs it, and
# the sine and cosine of the rest by sin_cos_small. k = the whole number
# nearest y = RN(q C), C the double nearest 2/pi, by the sum with S =
# 1.5 2^52; r = (q - k P1) - k P2, pi/2 = P1 + P2 + Pt with Pt bounded
# by sin_cos_medium.sollya. R = q - k pi/2 is the true rest, so
# that sin q and cos q are sin R and cos R turned by k quarter turns, which
# the code does exactly (a swap and signs).
# k = 0 makes r = q exactly, with |q| <= pi/4 (2^-52 relative) < 0.7854,
# which sin_cos_small.g covers; so here k != 0 and |q| >= 0.5, where q is
# a multiple of 2^-53 (FIX), as are q - k P1 and, P1 having 31 significant
# bits, k P1: Gappa finds both exact.
# sin_cos_small of r is within ds, dc of sin r, cos r for |r| <= 0.7854
# (sin_cos_small.g: 0.92 and 1.21 eps, eps = 2^-53), and by the mean value
# theorem sin R = sin r + eta1 (R - r), cos R = cos r + eta2 (R - r),
# |eta1|, |eta2| <= 1.
# Claimed: r within 0.5001 eps of R and within 0.7854 of 0; the sine within
# 1.43 eps, the cosine within 1.72 eps, of sin q and cos q for |q| <= 2^20.
#@-Eno-auto-dichotomy
#@-Eprecision=120
@rnd = float<ieee_64, ne>;

P1 = 0x1.921fb544p0;
P2 = 0x1.0b4611a626331p-34;
C = 0x1.45f306dc9c883p-1;
S = 0x1.8p52;

y = rnd(q * C);
ks = rnd(y + S);
k = rnd(ks - S);
p1 = rnd(k * P1);
t1 = rnd(q - p1);
p2 = rnd(k * P2);
r = rnd(t1 - p2);
Pi2 = P1 + P2 + Pt;
R = q - k * Pi2;
ErrSin = ds + eta1 * (R - r);
ErrCos = dc + eta2 * (R - r);

{ |q| in [0.5, 1048576] /\ @FIX(q, -53) /\ Pt in [-1b-87, 1b-87]
  /\ ds * 1b53 in [-0.92, 0.92] /\ dc * 1b53 in [-1.21, 1.21] /\ eta1 in [-1, 1] /\ eta2 in [-1, 1]
  -> (r - R) * 1b53 in [-0.5001, 0.5001]  # claimed 0.5001
  /\ r in [-0.7854, 0.7854]               # claimed 0.7854
  /\ ErrSin * 1b53 in [-1.43, 1.43]       # claimed 1.43
  /\ ErrCos * 1b53 in [-1.72, 1.72] }     # claimed 1.72

# The rest as the distance of q 2/pi to k, and the roundings of its steps.
R -> q * (1 - C * Pi2) + Pi2 * (q * C - y) + Pi2 * ((y + S - ks) + (ks - S - k));
r - R -> (r - (t1 - p2)) + (t1 - (q - p1)) - (p1 - k * P1) - (p2 - k * P2) + k * Pt;
