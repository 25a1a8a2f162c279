# inverse_sqrt (numeric/correct_round.cc): y = 1/sqrt(n) for a whole
# number n >= 1 in wide fixed point, F = 128 (Wide<3>) and F = 320
# (Wide<6>) bits after the point, U = 2^-F. The start is the binary64
# 1.0 / sqrt(n), n exact in binary64 and both operations rounded to nearest
# (IEEE 754); from_double takes it exactly (it is at least 2^-21, so a
# multiple of U). Then three steps y <- ((y y cut) n, exact; 3 minus that,
# exact; times y, cut; over 2, cut), every cut toward zero (Wide's operator*
# and over) and every value positive. With q = sqrt(n) the true root,
# n = q q exactly and the rounded sqrt(n) is rnd(q).
# Claimed: y q - 1 within 17960 U for n <= 35600 (q <= 189: the picture's
# ox^2 + oy^2, |ox| <= 160, |oy| <= 100) and within 1.1e12 U (2^40) for
# n < 2^41 (q <= 2^20.5: |ox| and |oy| below 2^20), at either F. The cut of
# y y, counted n times, is most of it.
#@-Eno-auto-dichotomy
#@-Eprecision=1000
@rnd = float<ieee_64, ne>;
@fx128 = fixed<-128,zr>;
@fx320 = fixed<-320,zr>;

sa = rnd(qa);
y0a = rnd(1 / sa);
na = qa * qa;
a1a = fx128(y0a * y0a);
e1a = fx128(y0a * (3 - na * a1a));
y1a = fx128(e1a / 2);
a2a = fx128(y1a * y1a);
e2a = fx128(y1a * (3 - na * a2a));
y2a = fx128(e2a / 2);
a3a = fx128(y2a * y2a);
e3a = fx128(y2a * (3 - na * a3a));
y3a = fx128(e3a / 2);

sb = rnd(qb);
y0b = rnd(1 / sb);
nb = qb * qb;
a1b = fx320(y0b * y0b);
e1b = fx320(y0b * (3 - nb * a1b));
y1b = fx320(e1b / 2);
a2b = fx320(y1b * y1b);
e2b = fx320(y1b * (3 - nb * a2b));
y2b = fx320(e2b / 2);
a3b = fx320(y2b * y2b);
e3b = fx320(y2b * (3 - nb * a3b));
y3b = fx320(e3b / 2);

sc = rnd(qc);
y0c = rnd(1 / sc);
nc = qc * qc;
a1c = fx128(y0c * y0c);
e1c = fx128(y0c * (3 - nc * a1c));
y1c = fx128(e1c / 2);
a2c = fx128(y1c * y1c);
e2c = fx128(y1c * (3 - nc * a2c));
y2c = fx128(e2c / 2);
a3c = fx128(y2c * y2c);
e3c = fx128(y2c * (3 - nc * a3c));
y3c = fx128(e3c / 2);

sd = rnd(qd);
y0d = rnd(1 / sd);
nd = qd * qd;
a1d = fx320(y0d * y0d);
e1d = fx320(y0d * (3 - nd * a1d));
y1d = fx320(e1d / 2);
a2d = fx320(y1d * y1d);
e2d = fx320(y1d * (3 - nd * a2d));
y2d = fx320(e2d / 2);
a3d = fx320(y2d * y2d);
e3d = fx320(y2d * (3 - nd * a3d));
y3d = fx320(e3d / 2);

{ qa in [1, 189] /\ qb in [1, 189] /\ qc in [1, 1482911] /\ qd in [1, 1482911]
  -> (y3a * qa - 1) * 1b128 in [-17960, 17960]      # claimed 17960
  /\ (y3b * qb - 1) * 1b320 in [-17960, 17960]      # claimed 17960
  /\ (y3c * qc - 1) * 1b128 in [-1.1e12, 1.1e12]    # claimed 1.1e12
  /\ (y3d * qd - 1) * 1b320 in [-1.1e12, 1.1e12] }  # claimed 1.1e12

# Each step: its two cuts, the cut of y y counted n times, and Newton's
# own error, -(z - 1)^2 (z + 2) / 2 for z = y q.
qa / sa -> 1 + (qa - sa) / sa;
(qa - sa) / sa -> -((sa - qa) / qa) / ((sa - qa) / qa + 1);
y0a * qa - 1 -> (y0a - 1 / sa) / (1 / sa) * (qa / sa) + (qa - sa) / sa;
y1a * qa - 1 -> (y1a - e1a / 2) * qa + (e1a - y0a * (3 - na * a1a)) * qa / 2
                 - (y0a * qa) * (na * (a1a - y0a * y0a)) / 2 - (y0a * qa - 1) * (y0a * qa - 1) * (y0a * qa + 2) / 2;
y2a * qa - 1 -> (y2a - e2a / 2) * qa + (e2a - y1a * (3 - na * a2a)) * qa / 2
                 - (y1a * qa) * (na * (a2a - y1a * y1a)) / 2 - (y1a * qa - 1) * (y1a * qa - 1) * (y1a * qa + 2) / 2;
y3a * qa - 1 -> (y3a - e3a / 2) * qa + (e3a - y2a * (3 - na * a3a)) * qa / 2
                 - (y2a * qa) * (na * (a3a - y2a * y2a)) / 2 - (y2a * qa - 1) * (y2a * qa - 1) * (y2a * qa + 2) / 2;

qb / sb -> 1 + (qb - sb) / sb;
(qb - sb) / sb -> -((sb - qb) / qb) / ((sb - qb) / qb + 1);
y0b * qb - 1 -> (y0b - 1 / sb) / (1 / sb) * (qb / sb) + (qb - sb) / sb;
y1b * qb - 1 -> (y1b - e1b / 2) * qb + (e1b - y0b * (3 - nb * a1b)) * qb / 2
                 - (y0b * qb) * (nb * (a1b - y0b * y0b)) / 2 - (y0b * qb - 1) * (y0b * qb - 1) * (y0b * qb + 2) / 2;
y2b * qb - 1 -> (y2b - e2b / 2) * qb + (e2b - y1b * (3 - nb * a2b)) * qb / 2
                 - (y1b * qb) * (nb * (a2b - y1b * y1b)) / 2 - (y1b * qb - 1) * (y1b * qb - 1) * (y1b * qb + 2) / 2;
y3b * qb - 1 -> (y3b - e3b / 2) * qb + (e3b - y2b * (3 - nb * a3b)) * qb / 2
                 - (y2b * qb) * (nb * (a3b - y2b * y2b)) / 2 - (y2b * qb - 1) * (y2b * qb - 1) * (y2b * qb + 2) / 2;

qc / sc -> 1 + (qc - sc) / sc;
(qc - sc) / sc -> -((sc - qc) / qc) / ((sc - qc) / qc + 1);
y0c * qc - 1 -> (y0c - 1 / sc) / (1 / sc) * (qc / sc) + (qc - sc) / sc;
y1c * qc - 1 -> (y1c - e1c / 2) * qc + (e1c - y0c * (3 - nc * a1c)) * qc / 2
                 - (y0c * qc) * (nc * (a1c - y0c * y0c)) / 2 - (y0c * qc - 1) * (y0c * qc - 1) * (y0c * qc + 2) / 2;
y2c * qc - 1 -> (y2c - e2c / 2) * qc + (e2c - y1c * (3 - nc * a2c)) * qc / 2
                 - (y1c * qc) * (nc * (a2c - y1c * y1c)) / 2 - (y1c * qc - 1) * (y1c * qc - 1) * (y1c * qc + 2) / 2;
y3c * qc - 1 -> (y3c - e3c / 2) * qc + (e3c - y2c * (3 - nc * a3c)) * qc / 2
                 - (y2c * qc) * (nc * (a3c - y2c * y2c)) / 2 - (y2c * qc - 1) * (y2c * qc - 1) * (y2c * qc + 2) / 2;

qd / sd -> 1 + (qd - sd) / sd;
(qd - sd) / sd -> -((sd - qd) / qd) / ((sd - qd) / qd + 1);
y0d * qd - 1 -> (y0d - 1 / sd) / (1 / sd) * (qd / sd) + (qd - sd) / sd;
y1d * qd - 1 -> (y1d - e1d / 2) * qd + (e1d - y0d * (3 - nd * a1d)) * qd / 2
                 - (y0d * qd) * (nd * (a1d - y0d * y0d)) / 2 - (y0d * qd - 1) * (y0d * qd - 1) * (y0d * qd + 2) / 2;
y2d * qd - 1 -> (y2d - e2d / 2) * qd + (e2d - y1d * (3 - nd * a2d)) * qd / 2
                 - (y1d * qd) * (nd * (a2d - y1d * y1d)) / 2 - (y1d * qd - 1) * (y1d * qd - 1) * (y1d * qd + 2) / 2;
y3d * qd - 1 -> (y3d - e3d / 2) * qd + (e3d - y2d * (3 - nd * a3d)) * qd / 2
                 - (y2d * qd) * (nd * (a3d - y2d * y2d)) / 2 - (y2d * qd - 1) * (y2d * qd - 1) * (y2d * qd + 2) / 2;
