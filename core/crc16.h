// CRC-16 shared by the station: polynomial 0x1021, initial value 0xFFFF, most
// significant bit first, no reflection and no final inversion (the catalogued
// CRC-16/CCITT-FALSE, check value 0x29B1 over "123456789").
//
// Takes bytes, nibbles, 12-bit units or 24-bit ALE words and a register owned
// by the caller (only its low 16 bits are ever nonzero); updates the register
// in place. Users that carry the complement complement it themselves.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Entry i is the register after shifting i << 8 through eight polynomial steps.
extern const std::array<uint16_t, 256> Crc16Table;

// register := 0xFFFF.
void Crc16Init(uint32_t& reg);
// value: 0..15 (higher bits ignored).
void Crc16Nibble(uint32_t value, uint32_t& reg);
// value: 0..255 (higher bits ignored).
void Crc16Byte(uint32_t value, uint32_t& reg);
// Bits 11-4 as a byte, then bits 3-0 as a nibble.
void Crc16Unit12(uint32_t unit, uint32_t& reg);
// Bits 23-16, 15-8, 7-0, in that order.
void Crc16Unit24(uint32_t word, uint32_t& reg);
// Every byte of data[0..n), in order.
void Crc16Bytes(const void* data, size_t n, uint32_t& reg);
