// AQC-ALE requests, command words and channel noise statistics.
#pragma once

// One sample's in-band tone magnitude sum, from the tone detector.
void AccumulateChannelNoise(float value);
