// The swirl table computed straight from its definition on GNU MPFR and GMP:
// a second, plain statement of what swirlgen writes, sharing none of the
// program's arithmetic, so that the tests can hold every evaluation of the
// program to it. For the tests only; slow (about a second a table).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace swirl::definition {

constexpr int kEntries = 64000;

// A whole table, or the fault that ends it.
struct DefinedTable {
  std::array<std::uint16_t, kEntries> entries{};  // file order; after a fault only those before index
  std::string fault;                              // "", "Domain", "Divide by 0" or "Overflow"
  int index = kEntries;                           // the entry where the fault strikes
};

// One entry from its stored angle ang and radius rad on (the definition's
// last steps: the source's column and row, truncated, and its offset), or
// the fault of those steps: for a tier that starts from ang and rad.
struct DefinedEntry {
  std::uint16_t entry = 0;
  std::string fault;  // "" or "Domain"
};
DefinedEntry define_entry(double ang, double rad);

// The table for twist divisor cang and radial offset crad. It changes the
// calling thread's MPFR exponent range and flags while it runs and puts the
// range back; threads may run it side by side where MPFR is built
// thread-safe (mpfr_buildopt_tls_p).
DefinedTable define_table(double cang, double crad);

}  // namespace swirl::definition
