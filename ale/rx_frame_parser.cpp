// Not built yet: does nothing.
#include "ale/rx_frame_parser.h"

void SetAqcReceiveMode(int) {}

void OnAleWord(RxWordRecord* /*record*/) {}
int RxFrameIsAqc() { return 0; }
int IsDbmReceiving() { return 0; }
