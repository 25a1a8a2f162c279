// swirlview's files for SWIRL.COM: the picture in its palette and the table.
#include <cstdio>
#include <string>

#include "dos_picture.h"
#include "view_outputs.h"

namespace swirl::view {

int write_dos_output(const ViewOptions& o, const Table& table, const Picture& source) {
  const std::string& dir = o.dos_dir;
  std::string error;
  const auto dos = dos_picture(source, error);
  if (!dos) {
    std::fprintf(stderr, "swirlview: %s: %s\n", dir.c_str(), error.c_str());
    return 1;
  }
  if (dos->colours_before > 0) {
    std::fprintf(stderr, "swirlview: %s/PICTURE.RAW: %d colours reduced to %d by %s\n", dir.c_str(),
                 dos->colours_before, dos->colours, dos->reduced_by);
  }
  if (const auto err = write_dos_files(*dos, table, dir)) {
    std::fprintf(stderr, "swirlview: %s\n", err->c_str());
    return 1;
  }
  return 0;
}

}  // namespace swirl::view
