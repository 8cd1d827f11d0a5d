// Transmitter keying. See radio_keying.h.
#include "radio/radio_keying.h"

#include <atomic>

#include "ale/ale_timing.h"
#include "ale/link_state_machine.h"
#include "core/database/config_block.h"
#include "core/display/display.h"
#include "platform/serial_port.h"
#include "radio/at200pc_tuner.h"
#include "radio/cat_transport.h"
#include "radio/radio_console.h"
#include "radio/radio_dispatch.h"
#include "radio/radio_models.h"
#include "radio/radio_ops.h"
#include "radio/radio_state.h"

namespace {

std::atomic<bool> g_failure_notice_armed{true};

bool SeparatePttPort() { return GetPttPortNumber() != GetCatPortNumber(); }

platform::SerialPort& LinePort() { return SeparatePttPort() ? PttPort() : CatPort(); }

// The port the transmitter is keyed through must be open: the CAT port for
// CAT keying and for lines shared with it, the PTT port for its own lines.
bool KeyingPortOpen() {
  if (RadioKeysByCat()) return CatPort().IsOpen();
  return LinePort().IsOpen();
}

void NoteKeyingFailure() {
  if (!g_failure_notice_armed.exchange(false)) return;
  // Said once per set-up: the sound itself still goes to the audio output
  // (a station without a radio, com1 linked to /dev/null, on the channel
  // simulator), only no transmitter is keyed for it.
  RadioNotice("NO TRANSMITTER KEYED (%s PORT %d IS CLOSED): THE SOUND GOES TO THE AUDIO OUTPUT ONLY",
              RadioKeysByCat() || !SeparatePttPort() ? "CAT" : "PTT",
              RadioKeysByCat() || !SeparatePttPort() ? GetCatPortNumber() : GetPttPortNumber());
}

void Key(bool manual) {
  if (!KeyingPortOpen()) {
    NoteKeyingFailure();
    return;
  }
  SetStatusTx();
  RadioState().transmit.store(1);
  if (RadioKeysByCat()) {
    if (const RadioModel* row = ConfiguredDriverRow()) {
      if (row->ops->ptt_on != nullptr) row->ops->ptt_on(*row, manual);
    }
  } else {
    RadioPttLinesOn();
  }
}

void Unkey(bool manual) {
  if (!KeyingPortOpen()) return;
  SetStatusRx();
  RadioState().transmit.store(0);
  if (RadioKeysByCat()) {
    if (const RadioModel* row = ConfiguredDriverRow()) {
      if (row->ops->ptt_off != nullptr) row->ops->ptt_off(*row, manual);
    }
  } else {
    RadioPttLinesOff();
  }
}

// Link states in which the transmit split is left out of a keying.
bool SplitSkipped(uint32_t state, bool scanning) {
  switch (state) {
    case 1: case 3: case 4: case 5: case 7: case 8: case 14: case 17: return true;
    case 6: case 11: case 12: case 15: case 18: case 19: case 20: case 21: case 22: return !scanning;
    default: return false;
  }
}

}  // namespace

void RadioPttOn() {
  if (!IsCurrentChannelTxAllowed()) return;
  StartTwaTimer();
  const bool scanning = IsScanningActive();
  if (!SplitSkipped(GetLinkState(), scanning)) RadioTxSplit();
  if (scanning && RadioState().dialog_call_placed.load() == 1) RadioTxSplit();
  Key(false);
}

void RadioPttOff() { Unkey(false); }

void RadioPttOnManual() {
  if (!IsCurrentChannelTxAllowed()) return;
  Key(true);
}

void RadioPttOffManual() {
  Unkey(true);
  RestartTwaTimer();
}

void RadioPttToggle() {
  if (RadioState().transmit.load() != 1) {
    RadioPttOnManual();
  } else {
    RadioPttOffManual();
  }
}

void RadioPttLinesOn() {
  platform::SerialPort& port = LinePort();
  if (IsRtsPttEnabled()) port.SetRts(true);
  if (IsDtrPttEnabled()) port.SetDtr(true);
}

void RadioPttLinesOff() {
  platform::SerialPort& port = LinePort();
  if (IsRtsPttEnabled()) port.SetRts(false);
  if (IsDtrPttEnabled()) port.SetDtr(false);
}

void SetDialogCallPlaced() { RadioState().dialog_call_placed.store(1); }

void ArmKeyingFailureNotice() { g_failure_notice_armed.store(true); }

void NoteLinesKeying() {
  if (!IsCatPttEnabled() || RadioKeysByCat()) return;
  const bool lines = IsRtsPttEnabled() || IsDtrPttEnabled();
  RadioNotice("%s CANNOT BE UNKEYED BY CAT: PTT USES RTS/DTR OF PORT %d%s",
              RadioModelName(GetRadioType()), GetPttPortNumber(),
              lines ? "" : " (SET RTS OR DTR FOR PTT)");
}
