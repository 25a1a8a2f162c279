// The fast evaluation of the table in double precision, with the error bound
// that says which of its entries are certain.
#pragma once

#include <vector>

#include "table.h"

namespace swirl {

// Parameters under which the double evaluation can decide entries.
bool fast_eligible(const Params& p);

// Writes every entry the double evaluation decides and lists the indices
// of the others (whose slots hold guesses) in undecided.
void fast_rows(const Params& params, Table& table, std::vector<int>& undecided, Kernel kernel);

}  // namespace swirl
