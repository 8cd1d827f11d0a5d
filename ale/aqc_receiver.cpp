// Not built yet: does nothing.
#include "ale/aqc_receiver.h"

namespace {
AqcCallRecord call_record{};
AqcInlinkRecord inlink_record{};
AqcSoundRecord sound_record{};
}  // namespace

void OnAqcWord(RxWordRecord&) {}
const AqcCallRecord& GetAqcCallRecord() { return call_record; }
const AqcInlinkRecord& GetAqcInlinkRecord() { return inlink_record; }
const AqcSoundRecord& GetAqcSoundRecord() { return sound_record; }
int HandleAqcInlinkFrame(const AqcInlinkRecord&) { return 0; }
