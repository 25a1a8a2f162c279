// Encoding of the table as little-endian 16-bit entries, independent of the
// byte order of the machine.
#include "table_file.h"

namespace swirl {

void encode_table(const Table& table, TableBytes& bytes) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    bytes[2 * i] = static_cast<unsigned char>(table[i] & 0xFFu);
    bytes[2 * i + 1] = static_cast<unsigned char>(table[i] >> 8);
  }
}

void decode_table(const TableBytes& bytes, Table& table) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
  }
}

}  // namespace swirl
