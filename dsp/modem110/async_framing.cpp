// Asynchronous character framing: packs messages into the start-stop stream
// for the modem and decodes the stream coming back (see async_framing.h).
#include "dsp/modem110/async_framing.h"

#include <cstdio>
#include <mutex>

#include "ale/dtm_messages.h"
#include "core/display/display.h"
#include "dsp/datalink/datalink_host.h"
#include "dsp/modem110/serial_tone_modem.h"

namespace {

// Turns bytes into a packed start-stop bit stream for the modem transmitter, and turns received
// bits back into characters. Sending checks the framed size against the current mode before
// building the stream. Receiving feeds one shared decoder whose state lasts between calls, so a
// character may straddle input bytes. Its output goes to replaceable sinks; the mutex guards those
// sinks, not the decoder's state.
constexpr uint8_t kEndPattern[4] = {0x4B, 0x65, 0xA5, 0xB2};

struct BitPacker {
  std::vector<uint8_t> out;
  size_t bits = 0;
  void Put(int bit) {
    // A new zero byte opens on every eighth bit, so back() is the byte being filled; bit 10 lands
    // in byte 1 with mask 0x20.
    if (bits % 8 == 0) out.push_back(0);
    if (bit) out.back() |= static_cast<uint8_t>(0x80u >> (bits % 8));
    ++bits;
  }
  void PutByteMsbFirst(uint8_t b) {
    for (int i = 7; i >= 0; --i) Put((b >> i) & 1);
  }
};

}  // namespace

std::vector<uint8_t> AsyncEncode(const uint8_t* bytes, int32_t count) {
  BitPacker p;
  p.out.reserve(static_cast<size_t>(count > 0 ? count : 0) * 10 / 8 + 8);
  // Eight ones hold a waiting decoder in state 0, so the first 0 after them is a real start bit.
  p.PutByteMsbFirst(0xFF);
  for (int32_t i = 0; i < count; ++i) {
    p.Put(0);
    for (int b = 0; b < 8; ++b) p.Put((bytes[i] >> b) & 1);
    p.Put(1);
  }
  for (uint8_t b : kEndPattern) p.PutByteMsbFirst(b);
  // The count handed on is the last byte touched plus one: a stream that
  // ends on a byte boundary gets one more byte of 0.
  if (p.bits % 8 == 0) p.out.push_back(0);
  return p.out;
}

bool AsyncEncodeAndSend(const uint8_t* bytes, int32_t count) {
  if (count < 0 || (count > 0 && bytes == nullptr)) return false;
  SerialToneModem& modem = StationModem();
  // Must match the size AsyncEncode produces: 4 bytes make 80 bits, hence 10 bytes plus the extra
  // one, 11. The 64-bit type keeps 10 * count from overflowing.
  const int64_t framed = (8 + 10 * static_cast<int64_t>(count) + 32) / 8 + 1;
  const int32_t limit = SerialToneModem::MaxMessageBytes(modem.TxMode());
  if (framed > limit) {
    DisplayPrintf("ASYNC MESSAGE OF %d BYTES TOO LONG FOR %s, NOT SENT\n", static_cast<int>(count),
                  ModemModeTable(modem.TxMode()).longName);
    return false;
  }
  const std::vector<uint8_t> stream = AsyncEncode(bytes, count);
  // StartModemTransmit takes its own copy.
  StartModemTransmit(stream.data(), static_cast<int32_t>(stream.size()));
  return true;
}

AsyncDecoder::AsyncDecoder(CharSink onChar, FlushSink onIdle)
    : onChar_(std::move(onChar)), onIdle_(std::move(onIdle)) {}

void AsyncDecoder::DecodeBit(int bit) {
  if (bit == 0) {
    // Zeros are counted whatever the framing state, and the count restarts at eight, so a long run
    // of zeros flushes once per eight.
    if (++zeros_ == 8) {
      zeros_ = 0;
      if (onIdle_) onIdle_();
    }
  } else {
    zeros_ = 0;
  }
  switch (state_) {
    case 0:
      if (bit == 0) {
        byte_ = 0;
        state_ = 1;
      }
      break;
    case 8:
      if (bit) byte_ |= 0x80;
      // The character is delivered on its eighth data bit, before the stop bit is seen.
      if (onChar_) onChar_(byte_);
      state_ = 9;
      break;
    case 9:
      // Without a stop bit the decoder stays here until a 1 arrives, and only then accepts a new
      // start bit.
      if (bit) state_ = 0;
      break;
    default:  // 1..7: data bits 0..6
      if (bit) byte_ |= static_cast<uint8_t>(1u << (state_ - 1));
      ++state_;
      break;
  }
}

void AsyncDecoder::DecodeByte(uint8_t byte) {
  for (int i = 7; i >= 0; --i) DecodeBit((byte >> i) & 1);
}

namespace {

std::mutex g_sinkMutex;
AsyncDecoder::CharSink g_charSink;
AsyncDecoder::FlushSink g_flushSink;

AsyncDecoder& StationDecoder() {
  static AsyncDecoder decoder(
      [](uint8_t c) {
        AsyncDecoder::CharSink sink;
        {
          std::lock_guard<std::mutex> lock(g_sinkMutex);
          // Copied so the sink runs unlocked and may itself call SetAsyncDecoderSinks without
          // deadlock.
          sink = g_charSink;
        }
        if (sink)
          sink(c);
        else
          PutMessageChar(static_cast<char>(c));
      },
      [] {
        AsyncIdleHook(0);
        AsyncDecoder::FlushSink sink;
        {
          std::lock_guard<std::mutex> lock(g_sinkMutex);
          sink = g_flushSink;
        }
        if (sink)
          sink();
        else
          FlushMessageText();
      });
  return decoder;
}

}  // namespace

void AsyncDecodeBit(int bit) { StationDecoder().DecodeBit(bit); }
void AsyncDecodeByte(uint8_t byte) { StationDecoder().DecodeByte(byte); }
void AsyncIdleHook(int) {}

void SetAsyncDecoderSinks(AsyncDecoder::CharSink onChar, AsyncDecoder::FlushSink onIdle) {
  std::lock_guard<std::mutex> lock(g_sinkMutex);
  g_charSink = std::move(onChar);
  g_flushSink = std::move(onIdle);
}
