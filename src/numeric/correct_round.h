// The four functions of the mapping, each returning its true value rounded
// correctly to a 64-bit significand (nearest even), so that the table
// depends on the parameters alone and on no mathematical library.
#pragma once

#include "numeric/ext64.h"
#include "numeric/wide_fixed.h"

namespace swirl {

// Correctly rounded sin and cos of a finite double, and atan2(oy, ox) of
// two whole numbers below 2^20 in size, not both zero. The square root is
// sqrt_ext (ext64.h).
Ext cr_sin(double a);
Ext cr_cos(double a);
Ext cr_atan2(double oy, double ox);

// Where sin a (want_sin) or cos a is known without evaluating it: +-1 at
// the angles within 2^-33 of the multiples of pi/2 where it is +-1, and a
// or 1 for |a| below 2^-34. Returns whether it is, with the value in out.
bool cr_known(double a, bool want_sin, Ext& out);

// The same atan2 beyond 64 bits, as hi + lo (two doubles, |lo| at most a
// unit in hi's last place) within 2^-104 |atan2| of the true angle: hi and
// lo each within a unit of their last place, of the wide value and of its
// remainder.
void atan2_double_double(double oy, double ox, double& hi, double& lo);

// The steps of the functions above, declared for the tests of their edge.
// cr_decided: v, a value with F = Wide<N>::kFraction bits after the point
// (128 or 320) and within the allowance 2^-(F - 20) of the true value,
// rounded to 64 bits, nearest even, where every value within the allowance
// of v rounds alike; false where some does not, and the function tries the
// next precision. cr_sin_cos_at: sin a (want_sin) or cos a, |a| >= 2^-34,
// evaluated at that precision and rounded so.
template <int N>
bool cr_decided(const Wide<N>& v, Ext& out);
template <int N>
bool cr_sin_cos_at(double a, bool want_sin, Ext& out);

extern template bool cr_decided<3>(const Wide<3>&, Ext&);
extern template bool cr_decided<6>(const Wide<6>&, Ext&);
extern template bool cr_sin_cos_at<3>(double, bool, Ext&);
extern template bool cr_sin_cos_at<6>(double, bool, Ext&);

}  // namespace swirl
