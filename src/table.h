// The whole offset table, generated entry by entry in file order: plane by
// plane, row by row, the plane's 80 columns upward.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "swirl_map.h"

namespace swirl {

using Table = std::array<std::uint16_t, kEntries>;

// Where generation stopped: at the first faulting entry (its index), or after
// the last (fault none, index kEntries).
struct TableOutcome {
  Fault fault = Fault::none;
  int index = kEntries;
  int exact = 0;  // entries computed by the exact mapping
  int wide = 0;   // function values among them taken from the wide evaluation
};

// Called before each row is generated, with its plane and row.
using RowHook = std::function<void(int plane, int y)>;

// The definition: every entry from the mapping with each function value
// from the wide evaluation. Slow (about a second); for checking the others.
TableOutcome make_table_reference(const Params& params, Table& table);

// The same entries, faults and indices from the exact mapping with the C
// library's function values where they decide, stopping at the first fault;
// the entries from the faulting one on are not written.
TableOutcome make_table_exact(const Params& params, Table& table, const RowHook& on_row = {});

// The fast evaluation's kernels, which give the same bits: plain C++ in
// passes over a row of pairs that the compiler vectorizes (with AVX2 where
// the machine has it), and SSE2 intrinsics pair by pair (four_entries.h).
// The plain form is the faster on x86 too.
enum class Kernel { portable, sse2 };
constexpr Kernel kBestKernel = Kernel::portable;

// The same entries and the same fault at the same index, computed mostly in
// double precision: each entry is taken from the double evaluation only where
// a proven error bound shows it truncates the same way, and from the exact
// mapping otherwise. After a fault the entries from it on are unspecified.
TableOutcome make_table(const Params& params, Table& table, const RowHook& on_row = {},
                        Kernel kernel = kBestKernel);

}  // namespace swirl
