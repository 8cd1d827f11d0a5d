// Station-side glue of the data link. The data link itself is not built yet;
// what is here is the modem's side: set-up, transmission threads, routing of
// received bytes and the modem status texts.
#include "dsp/datalink/datalink_host.h"

#include <atomic>
#include <chrono>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/database/config_block.h"
#include "core/display/display.h"
#include "dsp/modem110/async_framing.h"
#include "dsp/modem110/serial_tone_modem.h"

void TickDataLink() {}

namespace {

struct TxThread {
  std::thread thread;
  std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

std::mutex g_txThreadsMutex;
std::list<TxThread> g_txThreads;

// Joins the threads that have finished. Called with g_txThreadsMutex held.
void ReapFinished() {
  for (auto it = g_txThreads.begin(); it != g_txThreads.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = g_txThreads.erase(it);
    } else {
      ++it;
    }
  }
}

std::mutex g_textMutex;
std::string g_rxText, g_txText;

void ShowTexts() {
  std::string rx, tx;
  {
    std::lock_guard<std::mutex> lock(g_textMutex);
    rx = g_rxText;
    tx = g_txText;
  }
  ShowModemStatus(rx.c_str(), tx.c_str());
}

}  // namespace

void InitModemAndDataLink() {
  SerialToneModem& modem = StationModem();
  modem.SetTxBlockSize(4000);
  modem.SetRxByteCallback(OnModemRxByte);
  modem.SetStatusCallback(OnModemStatus);
  modem.StartTxMode(kModem600S);
  modem.EnableTx();
  modem.EnableRx();
  // The data link's callbacks, event thread and settings: not built yet.
}

void StartModemTransmit(const uint8_t* bytes, int32_t length) {
  if (bytes == nullptr || length <= 0) return;
  auto copy = std::make_shared<std::vector<uint8_t>>(bytes, bytes + length);
  std::lock_guard<std::mutex> lock(g_txThreadsMutex);
  ReapFinished();
  TxThread& t = g_txThreads.emplace_back();
  t.thread = std::thread([copy, done = t.done] {
    StationModem().TransmitBytes(copy->data(), static_cast<int32_t>(copy->size()));
    done->store(true);
  });
}

void StopModemTransmitThreads() {
  std::list<TxThread> threads;
  {
    std::lock_guard<std::mutex> lock(g_txThreadsMutex);
    threads.swap(g_txThreads);
  }
  for (TxThread& t : threads) {
    // Cancel until it has ended: a thread that had not yet reached the
    // modem when the first cancel came would otherwise start its
    // transmission and wait for blocks nobody takes.
    while (!t.done->load()) {
      StationModem().CancelTx();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    t.thread.join();
  }
}

void OnModemRxByte(uint8_t byte) {
  // The asynchronous stream starts with an FF lead-in that the frame parser
  // would take for a bad frame and reset the receiver on: in the ASYNC mode
  // received bytes go to the character decoder instead.
  if (GetModemDataMode() == 0) {
    AsyncDecodeByte(byte);
    return;
  }
  // The data link's frame parser: not built yet.
}

void OnModemStatus(int32_t code, const void* arg) {
  SerialToneModem& modem = StationModem();
  switch (code) {
    case kModemStatusRxLocked: {
      std::lock_guard<std::mutex> lock(g_textMutex);
      g_rxText = std::string("RX ") + modem.RxModeName();
      break;
    }
    case kModemStatusRxLost: {
      std::lock_guard<std::mutex> lock(g_textMutex);
      g_rxText.clear();
      break;
    }
    case kModemStatusTxBegins: {
      std::lock_guard<std::mutex> lock(g_textMutex);
      g_txText = std::string("TX ") + modem.TxModeName();
      break;
    }
    case kModemStatusTxIdle: {
      std::lock_guard<std::mutex> lock(g_textMutex);
      g_txText.clear();
      break;
    }
    case kModemStatusText:
      if (arg != nullptr) DisplayPrintf("%s", static_cast<const char*>(arg));
      return;
    default:
      return;
  }
  ShowTexts();
}

void OnDataLinkParserReset() { StationModem().ResetReceiver(); }

void SetModemTxMode(const char* name) { StationModem().SetTxModeByName(name); }

// Not built yet: does nothing.
void SetDataLinkAddresses() {}

void SetDataLinkOwnAddress(const char*) {}

// Not built yet: does nothing.
void NotifyDataLinkLinkUp() {}
void NotifyDataLinkLinkDown() {}
void ResetDataLink() {}
void KillDataLink() {}
