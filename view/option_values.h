// Reading the values of the viewers' options: whole counts within a range
// and colours, as swirlview and swirlplay both take them.
#pragma once

#include "picture.h"

namespace swirl::view {

// A whole decimal number from lo to hi, or -1.
long parse_count(const char* text, long lo, long hi);

// RRGGBB or #RRGGBB in hexadecimal, either case.
bool parse_colour(const char* text, Rgb& c);

}  // namespace swirl::view
