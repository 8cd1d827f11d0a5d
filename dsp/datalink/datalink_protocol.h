// The FED-STD-1052 data link: what the sound engine tells it.
#pragma once

namespace DataLinkProtocol {
// The modem sound of a transmission has been played.
void OnTransmissionComplete();
}  // namespace DataLinkProtocol

// Clears the run flag of the data link's event thread (sound-card close).
void StopDataLinkEventThread();
