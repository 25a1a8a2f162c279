// The rotation tier, the first of the fast tiers: the whole table in double
// precision by the rotation form of the mapping, with the error bound that
// says which of its entries are decided.
#pragma once

#include <vector>

#include "swirl/fast/cpu_features.h"
#include "swirl/table.h"

namespace swirl {

// Parameters under which the rotation tier can decide entries.
bool rotation_tier_applies(const Params& p);

// Writes every entry the rotation tier decides and lists the indices of the
// others (whose slots hold guesses) in undecided, pair of distances by pair.
// vectors picks the copy of the kernels, one the processor supports; all
// give the same table.
void rotation_tier(const Params& params, Table& table, std::vector<int>& undecided,
                   Vectors vectors = widest_vectors());

}  // namespace swirl
