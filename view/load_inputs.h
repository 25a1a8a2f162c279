// What swirlview and swirlplay read before they run: the table file and the
// source picture, each failure told once as "PROGRAM: NAME: reason".
#pragma once

#include <optional>
#include <string>

#include "options.h"
#include "picture.h"
#include "table.h"

namespace swirl::view {

// The table at path, "-" for standard input. False after the message.
bool load_table_file(const char* program, const std::string& path, Table& table);

// The picture of the options (the test card without --input), converted as
// they say. With tell_reduced a picture whose colours were reduced to a
// palette is noted on standard error. Nullopt after the message.
std::optional<Picture> load_picture(const char* program, const SharedOptions& o, bool tell_reduced);

}  // namespace swirl::view
