// The data link between two stations wired back to back (no modem): ARQ
// and broadcast messages, loss and damage on the way, acknowledgement,
// link failure, and the limits on what the peer may ask for.
#include "dsp/datalink/datalink_protocol.h"

#include "dsp/modem110/serial_tone_modem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace DataLinkProtocol;

namespace {

using Bytes = std::vector<uint8_t>;

struct Station {
  struct Transmission {
    Bytes bytes;
    int airTicks;  // its air time at the modem rate it was sent at, in 10 ms ticks
  };
  std::deque<Transmission> outbox;
  std::vector<std::pair<size_t, std::string>> sent;  // each transmission's size and modem mode
  std::vector<std::string> reports;
  std::vector<DataLinkEventRecord> events;
  std::vector<double> eventSeconds;  // when each event was collected
  double clock = 0;                  // simulated seconds, kept by RunLink
  double lastHeard = 0, longestUnheard = 0;  // of transmissions from the peer
  bool offAir = false;  // what it sends goes nowhere (the peer hears nothing)
  DataLink link{DataLink::Callbacks{
      [this](const uint8_t* b, int32_t n, const char* mode) {
        const int bps = mode != nullptr ? std::atoi(mode) : 0;
        outbox.push_back({Bytes(b, b + n), bps > 0 ? (n * 800 + bps - 1) / bps : 0});
        sent.emplace_back(static_cast<size_t>(n), mode != nullptr ? mode : "");
      },
      nullptr,
      nullptr,
      [this](const char* text) { reports.emplace_back(text); },
  }};

  Station(const std::string& own, const std::string& remote, Fs1052Settings s = {}) {
    link.Configure(s);
    link.SetOwnAddress(own);
    link.SetRemoteAddress(remote);
    link.OnAleLinkUp();
  }
  void Collect() {
    while (auto e = link.PollUpperEvent()) {
      events.push_back(*e);
      eventSeconds.push_back(clock);
    }
  }
  int Count(uint32_t type) const {
    int n = 0;
    for (const auto& e : events) n += e.type == type ? 1 : 0;
    return n;
  }
  const DataLinkEventRecord* Find(uint32_t type) const {
    for (const auto& e : events)
      if (e.type == type) return &e;
    return nullptr;
  }
  double SecondsOf(uint32_t type) const {
    for (size_t i = 0; i < events.size(); ++i)
      if (events[i].type == type) return eventSeconds[i];
    return -1;
  }
};

// Decides what happens to each transmission on the way: may damage bytes
// or drop it whole (return false).
using Channel = std::function<bool(Bytes&)>;

// Runs both stations' 10 ms ticks for up to `seconds` of simulated time.
// Without air time a transmission crosses as soon as it is sent; with it,
// each station's transmissions go one after another, each crossing (and
// its sender told that it has been played) after the time its bytes take
// at the modem rate it was sent at.
void RunLink(Station& a, Station& b, double seconds, const Channel& channel = nullptr,
             const std::function<bool()>& done = nullptr, bool airTime = false) {
  const int ticks = static_cast<int>(seconds * 100);
  const double start = a.clock;
  for (int t = 0; t < ticks; ++t) {
    a.link.TimerTick();
    b.link.TimerTick();
    a.clock = b.clock = start + (t + 1) * 0.01;
    for (int side = 0; side < 2; ++side) {
      Station& from = side == 0 ? a : b;
      Station& to = side == 0 ? b : a;
      while (!from.outbox.empty()) {
        if (airTime && from.outbox.front().airTicks-- > 0) break;  // still on the air
        Bytes tx = std::move(from.outbox.front().bytes);
        from.outbox.pop_front();
        if (!from.offAir && (!channel || channel(tx))) {
          to.link.RestartParser();  // the modem's lock on the transmission
          for (uint8_t byte : tx) to.link.ParseByte(byte);
          to.link.ParseByte(0);  // the modem's flush bits after the frames
          to.longestUnheard = std::max(to.longestUnheard, to.clock - to.lastHeard);
          to.lastHeard = to.clock;
        }
        from.link.OnTransmissionComplete();
      }
    }
    a.Collect();
    b.Collect();
    if (done && done()) return;
  }
}

// A data series sent alone with 100-byte frames: 0x5C, then per frame
// 0x5C 0x5C, the 5 header bytes, the data and the CRC.
constexpr size_t kSeriesFrameBytes = 111;
bool IsDataSeries(const Bytes& tx) { return tx.size() > 200 && (tx[3] & 0x03) == 0x01; }
size_t FrameAt(size_t j) { return 3 + kSeriesFrameBytes * j; }
// Damages frame j's data: its CRC fails.
void DamageFrame(Bytes& tx, size_t j) { tx[FrameAt(j) + 20] ^= 0x5A; }
// The transmission breaks off where frame j would begin, in a way that ends
// the series without its end (no acknowledgement follows).
void BreakOffAt(Bytes& tx, size_t j) {
  tx.resize(FrameAt(j) - 2);
  tx.insert(tx.end(), {0x5C, 0x5C, 0x00});
}

Bytes Message(size_t n, uint32_t seed) {
  Bytes m(n);
  std::mt19937 rng(seed);
  for (uint8_t& byte : m) byte = static_cast<uint8_t>(rng());
  return m;
}

}  // namespace

TEST(DataLinkProtocol, ArqMessagesArriveWhole) {
  Station a("ABCDE", "XYZ"), b("XYZ", "ABCDE");
  const Bytes first = Message(2500, 1), second = Message(333, 2);
  ASSERT_TRUE(a.link.QueueMessage(first.data(), 2500, 1, 41, false));
  ASSERT_TRUE(a.link.QueueMessage(second.data(), 333, 1, 42, false));
  RunLink(a, b, 600, nullptr, [&] { return a.Count(kEventMessageConfirm) == 2; });
  ASSERT_EQ(b.Count(kEventMessageReceived), 2);
  std::vector<Bytes> got;
  for (const auto& e : b.events)
    if (e.type == kEventMessageReceived) got.push_back(e.data);
  EXPECT_EQ(got[0], first);
  EXPECT_EQ(got[1], second);
  ASSERT_EQ(a.Count(kEventMessageConfirm), 2);
  EXPECT_EQ(a.events.back().messageNumber, 42u);
  EXPECT_EQ(a.Count(kEventMessageFailed), 0);
}

TEST(DataLinkProtocol, LossAndDamageConfirmOnlyWhatArrived) {
  // Frames damaged or transmissions lost at random; what is confirmed must
  // be what the receiver holds, byte for byte.
  struct Case {
    uint32_t seed;
    double damage, loss;
  };
  const Case cases[] = {{1, 0.3, 0.0}, {2, 0.0, 0.2}, {3, 0.2, 0.1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    Station a("ABCDE", "XYZ"), b("XYZ", "ABCDE");
    std::mt19937 rng(c.seed);
    std::uniform_real_distribution<double> u(0, 1);
    const Bytes m = Message(6000, c.seed);
    ASSERT_TRUE(a.link.QueueMessage(m.data(), 6000, 1, 7, false));
    Channel channel = [&](Bytes& tx) {
      if (u(rng) < c.loss) return false;
      // Damage one byte in some data frames (each frame is 109 bytes here).
      for (size_t at = 100; at < tx.size(); at += 109)
        if (u(rng) < c.damage) tx[at] ^= 0x21;
      return true;
    };
    RunLink(a, b, 3000, channel, [&] { return a.Count(kEventMessageConfirm) + a.Count(kEventMessageFailed) > 0; });
    ASSERT_EQ(a.Count(kEventMessageConfirm), 1);
    const DataLinkEventRecord* got = b.Find(kEventMessageReceived);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->data, m);
  }
}

TEST(DataLinkProtocol, BroadcastArrives) {
  Fs1052Settings s;
  s.broadcastMode = 10;
  Station a("ABCDE", "XYZ", s), b("XYZ", "ABCDE", s);
  const Bytes m = Message(20000, 5);
  ASSERT_TRUE(a.link.QueueMessage(m.data(), 20000, 1, 9, true));
  RunLink(a, b, 300, nullptr, [&] { return a.Count(kEventMessageConfirm) == 1; });
  ASSERT_EQ(a.Count(kEventMessageConfirm), 1);
  const DataLinkEventRecord* got = b.Find(kEventMessageReceived);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->data, m);
}

TEST(DataLinkProtocol, SilentPeerDropsTheLink) {
  // The peer goes silent while linked: after the retries the link is
  // dropped with a DROPPING frame, the waiting message is reported failed,
  // and the peer is not called again.
  Fs1052Settings s;
  s.retryCount = 2;
  Station a("ABCDE", "XYZ", s), b("XYZ", "ABCDE", s);
  const Bytes m = Message(500, 3);
  ASSERT_TRUE(a.link.QueueMessage(m.data(), 500, 1, 5, false));
  ASSERT_TRUE(a.link.QueueMessage(m.data(), 500, 1, 6, false));
  std::vector<uint32_t> linkStates;
  RunLink(a, b, 2000, [&](Bytes& tx) {
    if (a.Count(kEventMessageConfirm) == 0) return true;
    // Note the link state of each control frame sent now, then lose it.
    if (tx.size() >= 13 && tx[1] == 0x5C && (tx[3] & 0x03) == 0x03) linkStates.push_back(tx[8] & 3u);
    return false;
  });
  EXPECT_EQ(a.Count(kEventMessageConfirm), 1);
  ASSERT_EQ(a.Count(kEventMessageFailed), 1);
  EXPECT_EQ(a.Find(kEventMessageFailed)->messageNumber, 6u);
  EXPECT_EQ(a.Count(kEventDisconnectIndication), 1);
  ASSERT_GE(linkStates.size(), 2u);
  EXPECT_EQ(linkStates.back(), kDroppingState);
  for (size_t i = 0; i + 1 < linkStates.size(); ++i) EXPECT_EQ(linkStates[i], kLinkUpState);
  EXPECT_EQ(a.link.LsmState(), 0);
}

// Series of 100-byte frames at 150 bps that step up to 300 bps after the
// first one and stay there: a 50 kB message takes about 1500 s of air, and
// after the rate change the receiver hears data frames alone until the
// short last series.
Fs1052Settings SlowLink(uint32_t immediate = 0) {
  Fs1052Settings s;
  s.immediateMode = immediate;
  s.arqDefaultMode = 2;  // 150S
  s.arqMinimumBps = 150;
  s.arqMaximumBps = 300;
  return s;
}

bool IsDataAckRequest(const Bytes& tx) { return tx.size() == 13 && (tx[8] >> 6) == kDataAckRequest; }
bool IsDataAck(const Bytes& tx) { return tx.size() == 48 && (tx[3] & 0x03) == 0x03 && (tx[8] >> 6) == kDataAck; }

TEST(DataLinkProtocol, ALinkThatExchangesFramesIsNotDeclaredLost) {
  // With the air time of every transmission. The link is lost only after
  // 1000 s without a frame from the peer, and while this station still
  // waits for an answer under its retries, those decide.
  enum Case { kLongTransfer, kAcknowledgementsLostWhileRetriesRun };
  // Each case in a function of its own: a failed check ends only that case.
  const auto run = [](Case c) {
    SCOPED_TRACE(c);
    Station a("ABCDE", "XYZ", SlowLink()), b("XYZ", "ABCDE", SlowLink());
    const Bytes m = Message(50000, 23);
    ASSERT_TRUE(a.link.QueueMessage(m.data(), 50000, 1, 4, false));
    int acks = 0, requests = 0;
    RunLink(a, b, 6000, [&](Bytes& tx) {
      if (c == kAcknowledgementsLostWhileRetriesRun) {
        // After the second acknowledgement (the first came before the step
        // up, which the sender negotiates), the receiver's answers are lost
        // until the sender has asked for one 20 times (its retry count): it
        // hears nothing for over 1000 s, then the answer to its last try.
        acks += IsDataAck(tx) ? 1 : 0;
        requests += IsDataAckRequest(tx) ? 1 : 0;
        b.offAir = acks >= 2 && requests < 20;
      }
      return true;
    }, [&] { return a.Count(kEventMessageConfirm) + a.Count(kEventMessageFailed) > 0; }, true);
    ASSERT_EQ(a.Count(kEventMessageConfirm), 1);
    ASSERT_EQ(b.Count(kEventMessageReceived), 1);
    EXPECT_EQ(b.Find(kEventMessageReceived)->data, m);
    EXPECT_GT(a.clock, 1200.0) << "the transfer must outlast the timer";
    if (c == kAcknowledgementsLostWhileRetriesRun) {
      EXPECT_EQ(requests, 20);
      EXPECT_GT(a.longestUnheard, 1010.0);
    }
    EXPECT_EQ(a.Count(kEventDisconnectIndication), 0) << "at " << a.SecondsOf(kEventDisconnectIndication) << " s";
    EXPECT_EQ(b.Count(kEventDisconnectIndication), 0) << "at " << b.SecondsOf(kEventDisconnectIndication) << " s";
  };
  for (const Case c : {kLongTransfer, kAcknowledgementsLostWhileRetriesRun}) run(c);
}

TEST(DataLinkProtocol, APeerGoneSilentIsDeclaredLost) {
  // 1000 s after the last frame heard from the peer, not before, the link
  // is reported lost, once; a sender learns it from its retries and fails
  // its message. The sender of a 50 kB message goes off the air after its
  // first series (the receiver heard no control frame while linked up) or
  // after six; or, in immediate mode, both stay linked with nothing to send.
  struct Case {
    const char* name;
    int seriesBeforeSilence;  // -1: a short message, then both stay quiet
  };
  const Case cases[] = {{"after the first series", 1}, {"mid-transfer", 6}, {"idle link", -1}};
  const auto run = [](const Case& c) {
    SCOPED_TRACE(c.name);
    const bool idle = c.seriesBeforeSilence < 0;
    Station a("ABCDE", "XYZ", SlowLink(idle)), b("XYZ", "ABCDE", SlowLink(idle));
    const Bytes m = Message(idle ? 500 : 50000, 29);
    ASSERT_TRUE(a.link.QueueMessage(m.data(), static_cast<uint32_t>(m.size()), 1, 6, false));
    int series = 0;
    RunLink(a, b, 6000, [&](Bytes& tx) {
      series += IsDataSeries(tx) ? 1 : 0;
      if (!idle && series >= c.seriesBeforeSilence) a.offAir = true;
      return true;
    }, [&] { return a.Count(kEventDisconnectIndication) + b.Count(kEventDisconnectIndication) == 2; }, true);
    ASSERT_EQ(b.Count(kEventDisconnectIndication), 1);
    const double lost = b.SecondsOf(kEventDisconnectIndication);
    EXPECT_GE(lost, b.lastHeard + 1000.0);
    EXPECT_LE(lost, b.lastHeard + 1001.0);
    EXPECT_EQ(b.Count(kEventMessageReceived), idle ? 1 : 0);
    ASSERT_EQ(a.Count(kEventDisconnectIndication), 1);
    EXPECT_EQ(a.Count(idle ? kEventMessageConfirm : kEventMessageFailed), 1);
    if (idle) {
      EXPECT_GE(a.SecondsOf(kEventDisconnectIndication), a.lastHeard + 1000.0);
      EXPECT_LE(a.SecondsOf(kEventDisconnectIndication), a.lastHeard + 1001.0);
    }
  };
  for (const Case& c : cases) run(c);
}

TEST(DataLinkProtocol, RefusedInput) {
  Fs1052Settings s;
  s.arqDefaultMode = 13;  // 4800S
  Station a("ABCDE", "XYZ", s);
  ASSERT_FALSE(a.reports.empty());
  EXPECT_NE(a.reports.back().find("4800S"), std::string::npos);
  const Bytes big(DataLink::kMaxMessageBytes + 1, 0);
  EXPECT_FALSE(a.link.QueueMessage(big.data(), static_cast<uint32_t>(big.size()), 1, 1, false));
  EXPECT_FALSE(a.link.QueueMessage(big.data(), 0, 1, 1, false));
  for (int i = 0; i < DataLink::kTxSlots; ++i) EXPECT_TRUE(a.link.QueueMessage(big.data(), 10, 1, 1, false));
  EXPECT_FALSE(a.link.QueueMessage(big.data(), 10, 1, 1, false));
}

TEST(DataLinkProtocol, PeerAnnouncedSizesAreBounded) {
  // New messages of the largest size the field allows, each with its own
  // id: buffers beyond the bound are refused, not allocated.
  Station b("XYZ", "ABCDE");
  for (uint32_t id = 0; id < 10; ++id) {
    ControlFrameRecord f;
    f.controlType = 3;
    f.addressMode = 1;
    std::snprintf(f.source, sizeof f.source, "ABCDE");
    std::snprintf(f.destination, sizeof f.destination, "XYZ");
    f.sourceLength = 5;
    f.destinationLength = 3;
    f.linkState = kLinkUpState;
    f.bytesPerFrame = 100;
    f.framesInNextSeries = 64;
    f.txMessageId = id;
    f.txMessageSizeBits = kMaxMessageBits;
    uint8_t frame[65];
    const int32_t n = WriteControlFrame(frame, f);
    b.link.RestartParser();
    for (uint8_t byte : Bytes{0x5C, 0x5C, 0x5C}) b.link.ParseByte(byte);
    for (int32_t i = 0; i < n; ++i) b.link.ParseByte(frame[i]);
    b.link.ParseByte(0);
    b.link.OnAleLinkUp();
    b.link.Reset();  // back to idle so the next header opens a new message
  }
  int roomLines = 0;
  for (const auto& r : b.reports) roomLines += r.find("no room") != std::string::npos ? 1 : 0;
  EXPECT_GE(roomLines, 1);
}

TEST(DataLinkProtocol, AFullSeriesOfTheLargestFramesFitsOneModemTransmission) {
  // The modem refuses, and so never sends, a transmission longer than its
  // buffer: every series, with the control frame that may go with it, must
  // fit one, at the fastest rate with the largest frames too.
  Fs1052Settings s;
  s.frameSize = 1023;
  s.arqDefaultMode = kModem2400S;
  Station a("ABCDE", "XYZ", s), b("XYZ", "ABCDE", s);
  const Bytes message = Message(60000, 7);
  ASSERT_TRUE(a.link.QueueMessage(message.data(), static_cast<uint32_t>(message.size()), 1, 51, false));
  RunLink(a, b, 900, nullptr, [&] { return a.Count(kEventMessageConfirm) == 1; });
  ASSERT_EQ(b.Count(kEventMessageReceived), 1);
  EXPECT_EQ(b.Find(kEventMessageReceived)->data, message);
  static const char* const kModes[] = {"75NS", "75NL", "150S", "150L", "300S",  "300L",  "600S",
                                       "600L", "1200S", "1200L", "2400S", "2400L", "2400V", "4800S"};
  size_t longest = 0;
  int32_t longest_room = 0;
  for (const auto& [size, name] : a.sent) {
    const auto* at = std::find(std::begin(kModes), std::end(kModes), name);
    ASSERT_NE(at, std::end(kModes)) << name;
    const int32_t room = SerialToneModem::MaxMessageBytes(static_cast<ModemMode>(at - std::begin(kModes)));
    EXPECT_LE(size, static_cast<size_t>(room)) << name;
    if (size > longest) longest = size, longest_room = room;
  }
  // The series were full ones: the check above saw transmissions near the limit.
  EXPECT_GT(longest * 10, static_cast<size_t>(longest_room) * 8) << longest << " of " << longest_room;
}

TEST(DataLinkProtocol, AnAcknowledgementCountsOnlyForTheSeriesItAnswers) {
  // A series at 600S (64 frames) ends without its acknowledgement, the
  // sender hears the previous series' acknowledgement again, steps down and
  // sends the first 32 frames renumbered 32..1. What the receiver heard of
  // the lost series (its frames 20..2) must not acknowledge the renumbered
  // frames that carry those numbers, and an acknowledgement of more frames
  // than the series holds (a kept one of a 64-frame series) frees none.
  // Whatever the sender confirms, the receiver holds byte for byte.
  enum Twist { kLostSeriesHeardInPart, kAckOfALongerSeries, kNothingHeard };
  for (const Twist twist : {kLostSeriesHeardInPart, kAckOfALongerSeries, kNothingHeard}) {
    SCOPED_TRACE(twist);
    Fs1052Settings s;
    s.arqMaximumBps = 600;  // no step up: every full series has 64 frames
    Station a("ABCDE", "XYZ", s), b("XYZ", "ABCDE", s);
    const Bytes m = Message(20000, 11);
    ASSERT_TRUE(a.link.QueueMessage(m.data(), 20000, 1, 3, false));
    int series = 0;  // data series sent by the sender so far
    bool watching = false;    // from the all-lost series to the sender's question
    int acksOfNothing = 0, asked = 0;
    bool forged = false;
    RunLink(a, b, 4000, [&](Bytes& tx) {
      const bool dataSeries = IsDataSeries(tx);
      const bool dataAck = tx.size() == 48 && (tx[3] & 0x03) == 0x03 && (tx[8] >> 6) == kDataAck;
      if (!dataSeries) {
        const bool question = tx.size() == 13 && (tx[8] >> 6) == kDataAckRequest;
        if (watching && dataAck) ++acksOfNothing;
        if (watching && question) watching = false, ++asked;
        if (twist == kAckOfALongerSeries && dataAck && series == 3 && !forged) {
          // The receiver's answer to the 32-frame series, as a kept
          // acknowledgement of a 64-frame one would read.
          for (uint32_t seq = 1; seq <= 64; ++seq) SetBitmapBit(&tx[3 + 6], seq);
          AppendCrc32(&tx[3], 41);
          forged = true;
        }
        return true;
      }
      ++series;
      const size_t frames = (tx.size() - 1) / kSeriesFrameBytes;
      if (series == 2 && twist != kNothingHeard) {
        // Frames 0..43 (sequence 64..21) damaged, 44..62 heard, then the
        // transmission breaks off before the last frame: no series end.
        for (size_t j = 0; j < 44; ++j) DamageFrame(tx, j);
        BreakOffAt(tx, 63);
      } else if (series == 2) {
        for (size_t j = 0; j < frames; ++j) DamageFrame(tx, j);
        watching = true;
      } else if (series == 3 && twist != kNothingHeard) {
        for (size_t j = 1; j < frames; ++j) DamageFrame(tx, j);  // only sequence 32 heard
      }
      return true;
    }, [&] { return a.Count(kEventMessageConfirm) + a.Count(kEventMessageFailed) > 0; });
    ASSERT_GE(series, 3);
    if (twist == kAckOfALongerSeries) {
      EXPECT_TRUE(forged);
    }
    if (twist == kNothingHeard) {
      EXPECT_EQ(acksOfNothing, 0) << "a series of which nothing was heard was acknowledged";
      EXPECT_EQ(asked, 1);
    }
    ASSERT_EQ(a.Count(kEventMessageConfirm), 1);
    const DataLinkEventRecord* got = b.Find(kEventMessageReceived);
    ASSERT_NE(got, nullptr) << "confirmed, never delivered";
    EXPECT_EQ(got->data, m);
  }
}

TEST(DataLinkProtocol, EveryMessageGetsItsVerdict) {
  // The peer answers every question but never hears a data frame: the
  // sender steps down to 75 bps, is told again and again that nothing
  // came, and sends again. After at most StallBoundSeconds without a byte
  // acknowledged the link is given up and both messages fail. A link
  // that goes down, and a reset, fail what waits as well.
  EXPECT_NEAR(Station("ABCDE", "XYZ").link.StallBoundSeconds(), 21 * (97.8 + 104.2), 0.5);  // the defaults
  Fs1052Settings s;
  s.retryCount = 3;
  Station a("ABCDE", "XYZ", s), b("XYZ", "ABCDE", s);
  const double bound = a.link.StallBoundSeconds();
  EXPECT_GT(bound, 4 * (95.4 + 104.2));  // a full series of 100-byte frames is 95.4 s at every rate
  const Bytes m = Message(3000, 13);
  ASSERT_TRUE(a.link.QueueMessage(m.data(), 3000, 1, 21, false));
  ASSERT_TRUE(a.link.QueueMessage(m.data(), 3000, 1, 22, false));
  int ticks = 0;
  RunLink(a, b, 3 * bound, [&](Bytes& tx) {
    if (IsDataSeries(tx))
      for (size_t j = 0; j < (tx.size() - 1) / kSeriesFrameBytes; ++j) DamageFrame(tx, j);
    return true;
  }, [&] { return ++ticks, a.Count(kEventMessageFailed) > 0; });
  EXPECT_EQ(a.Count(kEventMessageConfirm), 0);
  ASSERT_EQ(a.Count(kEventMessageFailed), 2);
  EXPECT_LE(ticks * 0.01, bound + 10.0);
  EXPECT_EQ(a.Count(kEventDisconnectIndication), 1);
  EXPECT_EQ(b.Count(kEventMessageReceived), 0);
  ASSERT_FALSE(a.reports.empty());
  EXPECT_NE(a.reports.back().find("no byte of message 21 acknowledged"), std::string::npos) << a.reports.back();

  for (const bool linkDown : {true, false}) {
    Station c("ABCDE", "XYZ");
    ASSERT_TRUE(c.link.QueueMessage(m.data(), 10, 1, 31, false));
    ASSERT_TRUE(c.link.QueueMessage(m.data(), 10, 1, 32, true));
    linkDown ? c.link.OnAleLinkDown() : c.link.Reset();
    c.Collect();
    EXPECT_EQ(c.Count(kEventMessageFailed), 2) << (linkDown ? "link down" : "reset");
    EXPECT_FALSE(c.link.HasPendingTxMessage());
  }
}

TEST(DataLinkProtocol, AMessageCompleteBeforeItsLastSeriesEndsIsConfirmed) {
  // The receiver holds a frame the sender does not know it has (heard in a
  // series that broke off unacknowledged); in the last series that frame
  // is lost, but the frame after it completes the message. The sender has
  // one frame left and asks to send it: the receiver, done with that
  // message, says it arrived whole, and the sender confirms.
  Fs1052Settings s;
  s.arqMaximumBps = 600;
  Station a("ABCDE", "XYZ", s), b("XYZ", "ABCDE", s);
  const Bytes m = Message(10000, 17);
  ASSERT_TRUE(a.link.QueueMessage(m.data(), 10000, 1, 8, false));
  int series = 0;
  RunLink(a, b, 4000, [&](Bytes& tx) {
    if (!IsDataSeries(tx)) return true;
    ++series;
    if (series == 2) {
      BreakOffAt(tx, (tx.size() - 1) / kSeriesFrameBytes - 1);  // 36 frames (6400..9900): not the last
    } else if (series == 4) {
      DamageFrame(tx, 0);  // offset 9600, held since the second series
    }
    return true;
  }, [&] { return a.Count(kEventMessageConfirm) + a.Count(kEventMessageFailed) > 0; });
  EXPECT_GE(series, 4);
  ASSERT_EQ(b.Count(kEventMessageReceived), 1);
  EXPECT_EQ(b.Find(kEventMessageReceived)->data, m);
  EXPECT_EQ(a.Count(kEventMessageConfirm), 1);
  EXPECT_EQ(a.Count(kEventMessageFailed), 0);
}
