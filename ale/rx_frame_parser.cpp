// Not built yet: does nothing.
#include "ale/rx_frame_parser.h"

void SetAqcReceiveMode(int) {}

void OnAleWord(RxWordRecord* /*record*/) {}
