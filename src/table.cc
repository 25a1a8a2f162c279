// Generation of the whole table in file order.
#include "table.h"

namespace swirl {

TableOutcome make_table_exact(const Params& params, Table& table, const RowHook& on_row) {
  Mapping map(params);
  int index = 0;
  for (std::uint16_t plane = 0; plane < kPlanes; ++plane) {
    for (std::uint16_t y = 0; y < kHeight; ++y) {
      if (on_row) on_row(plane, y);
      for (std::uint16_t x = plane; x < kWidth; x += kPlanes) {
        const Result r = map(x, y);
        if (r.fault != Fault::none) return {r.fault, index};
        table[static_cast<std::size_t>(index++)] = r.noff;
      }
    }
  }
  return {};
}

TableOutcome make_table(const Params& params, Table& table, const RowHook& on_row) {
  return make_table_exact(params, table, on_row);
}

}  // namespace swirl
