/*
 * Advances a caller's CRC register by table lookup, a byte or a nibble per step; the wider units
 * are built from those steps.
 */
#include "core/crc16.h"

namespace {

constexpr uint16_t TableEntry(uint32_t i) {
  uint32_t r = i << 8;
  // Bits shifted past bit 15 stay in r until the final mask: i = 1 ends as 0x11021, giving 0x1021.
  for (int b = 0; b < 8; ++b) r = (r & 0x8000) ? ((r << 1) ^ 0x1021) : (r << 1);
  return static_cast<uint16_t>(r & 0xFFFF);
}

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) t[i] = TableEntry(i);
  return t;
}

}  // namespace

const std::array<uint16_t, 256> Crc16Table = MakeTable();

void Crc16Init(uint32_t& reg) { reg = 0xFFFF; }

void Crc16Nibble(uint32_t value, uint32_t& reg) {
  // Entries 0..15 serve nibbles too: their first four shifts meet no set top bit, leaving four
  // real steps.
  reg = ((reg << 4) ^ Crc16Table[(value ^ (reg >> 12)) & 15]) & 0xFFFF;
}

void Crc16Byte(uint32_t value, uint32_t& reg) {
  reg = ((reg << 8) ^ Crc16Table[(value ^ (reg >> 8)) & 0xFF]) & 0xFFFF;
}

void Crc16Unit12(uint32_t unit, uint32_t& reg) {
  Crc16Byte((unit >> 4) & 0xFF, reg);
  Crc16Nibble(unit & 0xF, reg);
}

void Crc16Unit24(uint32_t word, uint32_t& reg) {
  Crc16Byte((word >> 16) & 0xFF, reg);
  Crc16Byte((word >> 8) & 0xFF, reg);
  Crc16Byte(word & 0xFF, reg);
}

void Crc16Bytes(const void* data, size_t n, uint32_t& reg) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint32_t r = reg & 0xFFFF;
  for (size_t i = 0; i < n; ++i) r = ((r << 8) ^ Crc16Table[(p[i] ^ (r >> 8)) & 0xFF]) & 0xFFFF;
  // With n = 0 the register is only cut to 16 bits.
  reg = r;
}
