// Reading the table file and the source picture, with their messages.
#include "load_inputs.h"

#include <cstdio>
#include <utility>

#include "output_names.h"
#include "picture_file.h"
#include "render.h"

namespace swirl::view {

bool load_table_file(const char* program, const std::string& path, Table& table) {
  const auto err = is_stdio(path) ? read_table(stdin, table) : load_table(path, table);
  if (!err) return true;
  std::fprintf(stderr, "%s: %s: %s\n", program, shown_name(path, "standard input").c_str(), err->c_str());
  return false;
}

std::optional<Picture> load_picture(const char* program, const SharedOptions& o, bool tell_reduced) {
  if (o.input.empty()) return test_card();
  const std::string shown = shown_name(o.input, "standard input");
  std::string error;
  Converted converted;
  auto pic = read_picture_file(o.input, o.conversion, converted, error);
  if (!pic) {
    std::fprintf(stderr, "%s: %s: %s\n", program, shown.c_str(), error.c_str());
    return std::nullopt;
  }
  if (tell_reduced && converted.colours_before > 0) {
    std::fprintf(stderr, "%s: %s: %d colours reduced to %zu by libimagequant\n", program, shown.c_str(),
                 converted.colours_before, pic->palette.size());
  }
  return pic;
}

}  // namespace swirl::view
