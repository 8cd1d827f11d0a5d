// Asynchronous character framing over the serial-tone modem (the ASYNC data
// mode). Send side: a message becomes a start-stop bit stream (lead-in FF,
// each byte as start bit 0, eight data bits least significant first, stop
// bit 1, then the end pattern 4B 65 A5 B2) packed into bytes most
// significant bit first and handed to StartModemTransmit. Receive side: a
// bit-serial decoder that recovers the characters from the modem's decoded
// bytes and hands them to the received-message display.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// The packed stream of a message: ((8 + 10 n + 32) / 8 + 1) bytes, the last
// one partly or wholly 0. count 0 gives the lead-in and end pattern alone.
std::vector<uint8_t> AsyncEncode(const uint8_t* bytes, int32_t count);

// Frames the message and starts a modem transmission with it. False (and a
// console line) when the framed message does not fit one transmission of
// the current transmit mode.
bool AsyncEncodeAndSend(const uint8_t* bytes, int32_t count);

// The receive decoder: start-stop characters out of a bit stream; eight 0
// bits in a row mark an idle line and flush the collected text.
class AsyncDecoder {
 public:
  using CharSink = std::function<void(uint8_t)>;
  using FlushSink = std::function<void()>;
  AsyncDecoder(CharSink onChar, FlushSink onIdle);
  void DecodeBit(int bit);        // 0 or non-zero
  void DecodeByte(uint8_t byte);  // its 8 bits, most significant first

 private:
  CharSink onChar_;
  FlushSink onIdle_;
  int state_ = 0;
  uint8_t byte_ = 0;
  int zeros_ = 0;
};

// The station's decoder: characters to PutMessageChar, idle to
// AsyncIdleHook and FlushMessageText. Meant for one thread (the audio thread).
void AsyncDecodeBit(int bit);
void AsyncDecodeByte(uint8_t byte);
void AsyncIdleHook(int value);  // does nothing
// Replaces where the station's decoder delivers (tests); empty functions
// restore PutMessageChar and FlushMessageText.
void SetAsyncDecoderSinks(AsyncDecoder::CharSink onChar, AsyncDecoder::FlushSink onIdle);
