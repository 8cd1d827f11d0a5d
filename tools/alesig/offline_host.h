// An acquisition host for running the word receiver off the air, without a
// station: default thresholds, no linking protection, no AQC, no data
// blocks, no level display; a word is good when its three characters are
// basic ALE address characters (A-Z, 0-9, '?', '@'). A test or benchmark
// gives it FrameBegin and PostWord.
#pragma once
#include <cstdint>

#include "ale/word_acquisition.h"

namespace alesig {

// True when the three 7-bit characters of word are A-Z, 0-9, '?' or '@'.
bool IsBasicAddressWord(uint32_t word);

class OfflineHost : public AcquisitionHost {
 public:
  AcquisitionThresholds Thresholds() override { return {}; }
  void Unprotect(RxWordRecord&) override {}
  bool IsValidWord(uint32_t w) override { return IsBasicAddressWord(w); }
  bool IsAqcMode() override { return false; }
  bool IsDbmReceiving() override { return false; }
  void ShowWordLevels(int32_t, double) override {}
};

}  // namespace alesig
