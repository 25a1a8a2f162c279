// The C interface of include/swirl.h over the library's C++ internals: each
// function converts its arguments, calls the internal one and converts back;
// each that computes in floating point does so in the library's own
// environment (FpEnvScope), whatever the caller's.
// The table and its bytes here; writing files, which needs POSIX, in
// swirl_file_api.cc.
#include "swirl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "file/table_file.h"
#include "numeric/fp_env.h"
#include "swirl/fast/fast_table.h"
#include "swirl/params.h"

using namespace swirl;

static_assert(SWIRL_ENTRIES == kEntries && SWIRL_OFFSCREEN == kOffscreen && SWIRL_FILE_BYTES == kTableBytes,
              "the public geometry is the library's");

namespace {

enum swirl_fault to_c(Fault f) {
  switch (f) {
    case Fault::domain:
      return SWIRL_FAULT_DOMAIN;
    case Fault::divide_by_zero:
      return SWIRL_FAULT_DIVIDE_BY_ZERO;
    case Fault::overflow:
      return SWIRL_FAULT_OVERFLOW;
    case Fault::none:
      break;
  }
  return SWIRL_FAULT_NONE;
}

}  // namespace

extern "C" {

enum swirl_fault swirl_table(double cang, double crad, uint16_t table[SWIRL_ENTRIES], uint32_t* fault_index) {
  // Table is a std::array of exactly these entries; the caller's storage is
  // used as it is.
  static_assert(sizeof(Table) == sizeof(uint16_t) * SWIRL_ENTRIES, "no padding in a table");
  auto& t = *reinterpret_cast<Table*>(table);
  const FpEnvScope env;
  const TableOutcome out = make_table(Params{cang, crad}, t);
  if (out.fault != Fault::none && fault_index != nullptr) *fault_index = static_cast<uint32_t>(out.index);
  return to_c(out.fault);
}

const char* swirl_fault_name(enum swirl_fault fault) {
  switch (fault) {
    case SWIRL_FAULT_DOMAIN:
      return fault_name(Fault::domain);
    case SWIRL_FAULT_DIVIDE_BY_ZERO:
      return fault_name(Fault::divide_by_zero);
    case SWIRL_FAULT_OVERFLOW:
      return fault_name(Fault::overflow);
    case SWIRL_FAULT_NONE:
      break;
  }
  return "";
}

void swirl_apply(const uint16_t table[SWIRL_ENTRIES], const uint8_t* src, uint8_t* dst, uint8_t background) {
  // In the table's own order, plane by plane, each row's columns four
  // apart: no index to compute. The source is read at 0 for an off-screen
  // entry, so that the choice is a select rather than a branch.
  const uint16_t* t = table;
  for (int plane = 0; plane < kPlanes; ++plane) {
    for (int y = 0; y < kHeight; ++y, t += kPlaneColumns) {
      uint8_t* d = dst + y * kWidth + plane;
      for (int c = 0; c < kPlaneColumns; ++c) {
        const unsigned e = t[c];
        const uint8_t v = src[e < kOffscreen ? e : 0];
        d[kPlanes * c] = e < kOffscreen ? v : background;
      }
    }
  }
}

const char* swirl_version(void) { return SWIRL_VERSION_STRING; }

// strtod rounds by the current rounding mode.
int swirl_read_param(const char* text, double* value) {
  if (text == nullptr || value == nullptr) return 0;
  const FpEnvScope env;
  return read_param(text, *value) ? 1 : 0;
}

void swirl_params_from_args(int argc, char* const* argv, double* cang, double* crad) {
  const FpEnvScope env;
  const bool given = argc == 3 && argv != nullptr && argv[1] != nullptr && argv[2] != nullptr;
  const Params p = params_from_args(given ? argc : 0, argv);
  if (cang != nullptr) *cang = p.cang;
  if (crad != nullptr) *crad = p.crad;
}

// entry_index's formula in unsigned arithmetic: any x and y, as a caller may
// pass them, wrap instead of overflowing.
uint32_t swirl_entry_index(unsigned x, unsigned y) {
  constexpr auto kPlanesU = static_cast<uint32_t>(kPlanes);
  return (x % kPlanesU) * static_cast<uint32_t>(kPlaneEntries) + y * static_cast<uint32_t>(kPlaneColumns) +
         x / kPlanesU;
}

void swirl_entry_destination(uint32_t index, unsigned* x, unsigned* y) {
  const int i = static_cast<int>(index % SWIRL_ENTRIES);  // beyond the table, some pixel
  if (x != nullptr) *x = static_cast<unsigned>(entry_column(i));
  if (y != nullptr) *y = static_cast<unsigned>(entry_row(i));
}

void swirl_encode(const uint16_t table[SWIRL_ENTRIES], uint8_t bytes[SWIRL_FILE_BYTES]) { encode_entries(table, bytes); }

int swirl_decode(const uint8_t bytes[SWIRL_FILE_BYTES], uint16_t table[SWIRL_ENTRIES], uint32_t* bad_index) {
  const int bad = decode_entries(bytes, table);
  if (bad < 0) return 1;
  if (bad_index != nullptr) *bad_index = static_cast<uint32_t>(bad);
  return 0;
}

}  // extern "C"
