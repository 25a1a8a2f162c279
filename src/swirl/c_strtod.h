// C's strtod as it reads in the "C" locale, whatever locale the caller has
// set: the one reader of numbers from text, with one implementation for
// each kind of system.
#pragma once

#include <cstddef>

namespace swirl {

// The number at the start of text and the length of the text it was read
// from, leading white space included; length 0 where there is no number.
double c_strtod(const char* text, std::size_t& length);

}  // namespace swirl
