// Not built yet: does nothing.
#include "dsp/datalink/datalink_protocol.h"

namespace DataLinkProtocol {
void OnTransmissionComplete() {}
}  // namespace DataLinkProtocol

void StopDataLinkEventThread() {}
