// The four functions of the mapping, each returning its true value rounded
// correctly to a 64-bit significand (nearest even), so that the table
// depends on the parameters alone and on no mathematical library; and, for
// speed, the C library's sin and cos with an interval that surely holds the
// correctly rounded value.
#pragma once

#include "ext64.h"

namespace swirl {

// Correctly rounded sin and cos of a finite double, and atan2(oy, ox) of
// two whole numbers below 2^20 in size, not both zero. The square root is
// sqrt_ext (ext64.h).
Ext cr_sin(double a);
Ext cr_cos(double a);
Ext cr_atan2(double oy, double ox);

// The same atan2 beyond 64 bits, as hi + lo (two doubles, |lo| at most a
// unit in hi's last place) within 2^-104 |atan2| of the true angle: hi and
// lo each within a unit of their last place, of the wide value and of its
// remainder.
void atan2_double_double(double oy, double ox, double& hi, double& lo);

// The correctly rounded value lies in [lo, hi]; lo == hi when it is known.
struct Bracket {
  Ext lo;
  Ext hi;
};

// From the C library's long double functions, widened by their error bound.
Bracket sin_bracket(double a);
Bracket cos_bracket(double a);

}  // namespace swirl
