#include "tools/modem110/modem_air.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "platform/resampler.h"

namespace modem110 {

std::vector<float> ModulateMessage(ModemMode mode, const std::vector<uint8_t>& message) {
  constexpr int32_t kBlock = 4000;
  SerialToneModem tx;
  tx.SetTxBlockSize(kBlock);
  tx.SetTxPollInterval(0);
  tx.StartTxMode(mode);
  tx.EnableTx();
  std::vector<float> audio;
  std::atomic<bool> done{false};
  std::thread t([&] {
    tx.TransmitBytes(message.data(), static_cast<int32_t>(message.size()));
    done = true;
  });
  for (;;) {
    const bool finished = done.load();
    while (float* b = tx.PopTxBuffer()) {
      audio.insert(audio.end(), b, b + kBlock);
      tx.FreeTxBuffer(b);
    }
    if (finished) break;
    std::this_thread::yield();
  }
  t.join();
  return audio;
}

std::vector<float> ModulateBits(ModemMode mode, std::vector<uint8_t> bits) {
  constexpr int32_t kBlock = 4000;
  const size_t perBlock = static_cast<size_t>(SerialToneModem::BitsPerInterleaverBlock(mode));
  const size_t per200ms = static_cast<size_t>(SerialToneModem::BitsPer200ms(mode));
  bits.resize((bits.size() + perBlock - 1) / perBlock * perBlock, 0);
  TxBlockQueue queue(kBlock);
  ModemTransmitter tx(queue);
  tx.SetMode(mode);
  std::vector<float> audio;
  const auto take = [&] {
    while (float* b = queue.Pop()) {
      audio.insert(audio.end(), b, b + kBlock);
      delete[] b;
    }
  };
  for (size_t i = 0; i + per200ms <= bits.size(); i += per200ms) {
    tx.Step(bits.data() + i, static_cast<int32_t>(per200ms));
    take();
  }
  while (!tx.Step(nullptr, static_cast<int32_t>(per200ms))) take();
  return audio;
}

std::vector<float> OverTheAir(const std::vector<float>& audio, const std::vector<float>& whole, size_t lead,
                              size_t tail, hfsim::ChannelParams p) {
  std::vector<float> air(lead, 0.0f);
  air.insert(air.end(), audio.begin(), audio.end());
  air.resize(air.size() + tail, 0.0f);
  p.sample_rate_hz = 9600;
  p.signal_power = hfsim::MeanPower(whole.data(), whole.size());
  auto heard = hfsim::ApplyChannel(p, air);
  const double gain = 0.15 / std::sqrt(std::max(p.signal_power, 1e-12));
  for (auto& x : heard) x = static_cast<float>(x * gain);
  return heard;
}

double DataStartSample(ModemMode mode) {
  // The modulator's start, then three preamble repetitions of 0.2 s, or 24
  // in the long modes.
  const bool longMode = mode % 2 == 1 && mode <= kModem2400L;
  return 4.0 * SerialToneModemPulseSymbols() + (longMode ? 24 : 3) * 1920.0;
}

size_t BytesInBlocksBefore(ModemMode mode, size_t cut, size_t messageBytes) {
  const ModemModeInfo& info = ModemModeTable(mode);
  const double dataStart = DataStartSample(mode);
  const double blockSamples = 9600.0 * info.bitsPerBlock / (info.bitsPer200ms * 5.0);
  const double blocks = std::floor((static_cast<double>(cut) - dataStart) / blockSamples);
  if (!(blocks > 0)) return 0;
  return std::min(messageBytes, static_cast<size_t>(blocks) * static_cast<size_t>(info.bitsPerBlock) / 8);
}

std::vector<uint8_t> BitsOf(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> bits;
  for (uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) bits.push_back((b >> i) & 1);
  return bits;
}

std::vector<Reception> DemodulateAudio(const std::vector<float>& audio) {
  std::vector<Reception> out;
  SerialToneModem rx;
  bool open = false;
  rx.SetRxByteCallback([&](uint8_t b) {
    if (open) out.back().bytes.push_back(b);
  });
  rx.SetStatusCallback([&](int32_t code, const void*) {
    if (code == kModemStatusRxLocked) {
      out.emplace_back();
      out.back().mode = rx.RxMode();
      open = true;
    } else if (code == kModemStatusRxLost) {
      open = false;
    } else if (code == kModemStatusOffset && open && rx.RxState() >= 1) {
      // After the lock's own report (state 1 or 2 by then), the offset is
      // reported again when the count-down has reached the data.
      out.back().dataStarted = true;
    }
  });
  rx.EnableRx();
  std::vector<int16_t> pcm(audio.size());
  for (size_t i = 0; i < audio.size(); ++i)
    pcm[i] = static_cast<int16_t>(std::lrint(std::clamp(audio[i] * 32767.0f, -32768.0f, 32767.0f)));
  constexpr size_t kChunk = 1920;
  for (size_t i = 0; i < pcm.size(); i += kChunk)
    rx.ReceiveSamples(pcm.data() + i, static_cast<int32_t>(std::min(kChunk, pcm.size() - i)));
  // Silence after the end reads out what the receiver still holds.
  const std::vector<int16_t> tail(9600 * 6, 0);
  rx.ReceiveSamples(tail.data(), static_cast<int32_t>(tail.size()));
  std::erase_if(out, [](const Reception& r) { return !r.dataStarted && r.bytes.empty(); });
  return out;
}

std::vector<float> Resample(const std::vector<float>& in, double inRate, double outRate) {
  if (inRate == outRate) return in;
  platform::Resampler r(inRate, outRate);
  std::vector<float> out;
  out.reserve(static_cast<size_t>(static_cast<double>(in.size()) * outRate / inRate) + 64);
  std::vector<float> buf(4096);
  auto drain = [&] {
    while (size_t n = r.Pull(buf.data(), buf.size())) out.insert(out.end(), buf.begin(), buf.begin() + n);
  };
  for (size_t i = 0; i < in.size(); i += 4096) {
    r.Push(in.data() + i, std::min<size_t>(4096, in.size() - i));
    drain();
  }
  // The kernel's latency: push silence so the last input comes out.
  const std::vector<float> pad(256, 0.0f);
  r.Push(pad.data(), pad.size());
  drain();
  return out;
}

const std::vector<TableXviRow>& TableXviRows() {
  static const std::vector<TableXviRow> rows = {
      {kModem4800S, false, 0, 0, 17, 1e-3}, {kModem4800S, true, 2, 0.5, 27, 1e-3},
      {kModem2400L, false, 0, 0, 10, 1e-5}, {kModem2400L, true, 2, 1, 18, 1e-5},
      {kModem2400L, true, 2, 5, 30, 1e-3},  {kModem2400L, true, 5, 1, 30, 1e-5},
      {kModem1200L, true, 2, 1, 11, 1e-5},  {kModem600L, true, 2, 1, 7, 1e-5},
      {kModem300L, true, 5, 5, 7, 1e-5},    {kModem150L, true, 5, 5, 5, 1e-5},
      {kModem75NL, true, 5, 5, 2, 1e-5},
  };
  return rows;
}

double TableXviLimit(ModemMode mode, bool fading, double delayMs, double spreadHz) {
  const auto rate = [](ModemMode m) { return ModemModeTable(m).bitsPer200ms; };
  const TableXviRow* first = nullptr;
  for (const TableXviRow& t : TableXviRows()) {
    if (rate(t.mode) != rate(mode)) continue;
    if (first == nullptr) first = &t;
    if (t.fading == fading && (!fading || (t.delayMs == delayMs && t.spreadHz == spreadHz))) return t.maxBer;
  }
  return first ? first->maxBer : 1e-5;
}

ModemMode ModeFromName(const char* name) {
  if (name == nullptr) return -1;
  for (ModemMode m = 0; m < kModemDataModeCount; ++m)
    if (std::strcmp(name, ModemModeTable(m).shortName) == 0) return m;
  return -1;
}

}  // namespace modem110
