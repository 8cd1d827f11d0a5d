// Byte cases of the ASCII-command drivers: a model set up on the fake CAT
// port, one call (a builder or a radio operation), and every command that
// reaches the port, in order.
#pragma once
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "../radio_fixture.h"
#include "radio/radio_dispatch.h"

class DriverTest;

struct ByteCase {
  const char* name;  // test name: letters, digits and '_'
  int type;
  std::function<void(DriverTest&)> call;
  std::vector<std::string> want;  // each command as written, bytes as text
};

inline void PrintTo(const ByteCase& c, std::ostream* os) { *os << c.name; }

class DriverTest : public RadioTest {
 public:
  // Channel 1 at rx Hz in mode, the same on transmit.
  ChannelRecord* Channel(uint32_t rx, uint32_t mode, uint32_t tx = 0) {
    return MakeChannel(1, rx, mode, tx);
  }
  // Sets the model up with CAT keying and muting on, and forgets the set-up.
  void SetUpModel(int type) {
    GetConfig()->cat_ptt = 1;
    GetConfig()->cat_mute = 1;
    GetConfig()->unmuted_audio_level = 25;
    InitRadio(type);
  }
  // Tunes the 7,102 kHz USB channel (so keying has a channel that may send)
  // and forgets its bytes.
  void TuneFirst() {
    RadioTuneChannel(Channel(7102000, 1));
    timer_.Drain();
    Cat().ClearEvents();
  }
  // When each command was written, once the queue has drained.
  std::vector<uint32_t> WriteTimes() {
    timer_.Drain();
    std::vector<uint32_t> t;
    for (auto& e : Cat().EventsOf(platform::FakeSerialPort::Kind::kWrite)) t.push_back(e.time_ms);
    return t;
  }
  // What the set-up of the model sends, in order.
  std::vector<std::string> SetUpCommands(int type) {
    SetRadioType(type);
    Cat().ClearEvents();
    RadioInit();
    return TextWrites();
  }
  // Feeds one line from the radio and lets the port be read.
  void Reply(const std::string& line);
  // Commands written so far, the queue left as it is.
  size_t WrittenNow() { return Cat().Writes().size(); }
};

class DriverBytes : public DriverTest, public ::testing::WithParamInterface<ByteCase> {};

inline std::string CaseName(const ::testing::TestParamInfo<ByteCase>& info) { return info.param.name; }

// DriverCase rows checked for their commands alone: CAT keying and muting
// on, the model set up (for kSetUp the set-up is the case), the call, then
// each command in hex and no pause on the caller's thread.
class DriverCaseBytes : public RadioTest, public ::testing::WithParamInterface<DriverCase> {};

// A command with its line end, as the radios take it.
inline std::string Cr(const std::string& s) { return s + "\r"; }
inline std::string Lf(const std::string& s) { return s + "\n"; }
inline std::string CrLf(const std::string& s) { return s + "\r\n"; }
inline std::string LfCr(const std::string& s) { return "\n" + s + "\r"; }
