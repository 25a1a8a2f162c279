# truncate16 (swirl/store.h, the x87 back end), the usual sizes |v| < 2^51:
# d = RN53(v), n = (d + 1.5 2^52) - 1.5 2^52 in binary64, r = v - n in the
# x87 format. n is the whole number nearest to d (the subtraction exact),
# and r is exact and below 1 in size, so its sign says which way the
# truncation lies from n; for |v| <= 1/2, n = 0 and r = v.
# Claimed: |v - n| <= 0.625.
@rnd = float<ieee_64, ne>;
@x87 = float<x86_80, ne>;

v = x87(V);
d = rnd(v);
s = rnd(d + 0x1.8p52);
n = rnd(s - 0x1.8p52);
r = x87(v - n);

{ (V in [0.5, 1b51] -> v - n in [-0.625, 0.625]  # claimed 0.625
     /\ r - (v - n) in [0, 0])
  /\ (V in [-1b51, -0.5] -> v - n in [-0.625, 0.625]  # claimed 0.625
     /\ r - (v - n) in [0, 0])
  /\ (V in [-0.5, 0.5] -> n in [0, 0]) }

# How the errors add up, step by step.
n - d -> (s - (d + 0x1.8p52)) + (n - (s - 0x1.8p52));
v - n -> (v - d) - (n - d);
