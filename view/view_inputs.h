// swirlview's inputs, all read and checked before anything is written: the
// table (from its file, or computed from the parameters), the picture, and
// the outputs refused where they would overwrite what is read or go into a
// directory that does not exist.
#pragma once

#include <optional>

#include "picture.h"
#include "table.h"
#include "view_options.h"

namespace swirl::view {

// Fills table and source as o says. Returns the exit status where the run
// ends here (told on the way: 1 for a file, 3 when the parameters fault),
// or nullopt.
std::optional<int> read_view_inputs(const ViewOptions& o, Table& table, Picture& source);

}  // namespace swirl::view
