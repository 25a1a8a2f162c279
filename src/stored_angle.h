// The second tier of the fast evaluation: entries computed pixel by pixel
// from the angle exactly as the mapping stores it, for the entries the
// double evaluation leaves undecided.
#pragma once

#include <vector>

#include "table.h"

namespace swirl {

// Decides what it can of the entries listed in undecided (never the centre,
// whose angle is carried, nor an entry whose angle overflows), writes them
// into table and leaves the rest in undecided, in no particular order. For
// parameters the double evaluation takes (fast_eligible). Any order of the
// list is right; the four pixels of a pair of distances one after another,
// as fast_rows lists them, is fastest.
void decide_by_stored_angle(const Params& params, Table& table, std::vector<int>& undecided);

}  // namespace swirl
