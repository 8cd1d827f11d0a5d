#include <gtest/gtest.h>

#include "modem_harness.h"

using namespace modem_test;

TEST(Scratch, Mode6) {
  for (int mode : {6, 0, 10, 13, 2, 8, 12, 7}) {
    auto tx = MakeTransmitter(mode);
    std::vector<uint8_t> msg;
    for (int i = 0; i < 10; ++i) msg.push_back(static_cast<uint8_t>(i * 37 + 5));
    auto audio = Transmit(*tx, msg);
    Receiver rx;
    auto pre = Silence(0.37);
    audio.insert(audio.begin(), pre.begin(), pre.end());
    auto post = Silence(6.0);
    audio.insert(audio.end(), post.begin(), post.end());
    Feed(*rx.modem, audio);
    printf("mode %d audio %zu samples, got %zu bytes:", mode, audio.size(), rx.bytes.size());
    for (size_t i = 0; i < rx.bytes.size() && i < 16; ++i) printf(" %02X", rx.bytes[i]);
    printf("\n statuses:");
    for (int s : rx.statuses) printf(" %d", s);
    printf("\n");
  }
}
