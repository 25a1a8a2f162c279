// Reading the values of the viewers' options: whole counts within a range
// colours, the ways of resizing and dithering a picture, and the swirl's
// parameters, as swirlview and swirlplay both take them.
#pragma once

#include <optional>
#include <string>

#include "picture.h"
#include "quantize.h"
#include "resample.h"

namespace swirl::view {

// A whole decimal number from lo to hi, or -1.
long parse_count(const char* text, long lo, long hi);

// RRGGBB or #RRGGBB in hexadecimal, either case.
bool parse_colour(const char* text, Rgb& c);

// fit, fill or stretch.
bool parse_resize(const char* text, Resize& how);

// none, ordered or fs.
bool parse_dither(const char* text, Dither& dither);

// A swirl parameter, read as swirlgen reads its arguments
// (swirl_read_param): on failure returns the usage error for option what.
std::optional<std::string> parse_param(const char* what, const char* text, double& value);

}  // namespace swirl::view
