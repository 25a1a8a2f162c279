// The huge-offset tier, for radial offsets too huge for the rotation tier
// (|crad| beyond 2^30): every pixel from the angle exactly as the mapping
// stores it, its coordinates decided by the quick 64-bit evaluation of
// sin and cos where its bound allows.
#pragma once

#include <vector>

#include "swirl/table.h"

namespace swirl {

// Parameters it takes: 2^30 < |crad| <= 2^63 - 2^13 (so that no source
// coordinate can leave the 64-bit range), cang neither 0 nor NaN.
bool huge_offset_tier_applies(const Params& p);

// Writes every entry that it decides and lists the others in undecided
// (the centre, whose angle is carried, and any entry whose angle
// overflows among them), for the exact mapping.
void huge_offset_tier(const Params& params, Table& table, std::vector<int>& undecided);

}  // namespace swirl
