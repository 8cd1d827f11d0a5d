// Receive frame parser (141A word parser).
#pragma once
#include "ale/word_acquisition.h"

// 1 while AQC-ALE words are received, 0 for 2G words.
void SetAqcReceiveMode(int value);

void OnAleWord(RxWordRecord* record);
// 1 while AQC-ALE words are received, else 0.
int RxFrameIsAqc();
// 1 while a DBM block's rows are being received, else 0.
int IsDbmReceiving();
