// ALE link state machine.
#pragma once
#include <cstdint>

// The current link state, 0..33.
uint32_t GetLinkState();
// States 1 to 4: scanning or listening, ready for a call.
bool IsScanningOrListening();
// LINKED IDLE and no word being received.
bool IsLinkedAndQuiet();
// State 11: LINKED IDLE.
bool IsLinkedIdle();
// Frame mode: true for AQC-ALE ("ALTERNATE"), false for 2G ("NORMAL").
bool IsAlternateMode();

void PostLinkEvent(uint32_t event_id);
void StartLinkController();
// Whether the frame being composed takes the AQC burst after a FROM word.
bool IsAqcBurstAfterFrom();

// ScanMode: 1 scanning stopped, 2 scanning.
uint32_t GetScanMode();
// Frame mode of originated calls: 1 AQC-ALE, 0 2G.
void SetFrameMode(uint32_t mode);
// CallClass of the last call, clear or in-link call (1 individual, 2 net, ...).
uint32_t GetCallClass();
