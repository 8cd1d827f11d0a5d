// Station clock: the UTC date and time the station stamps on its lines, logs,
// messages and linking-protection seeds. Gives the GPS-set clock while the GPS
// receiver is in use (setting) and has a fix, otherwise the computer's UTC
// time.
// Written by the worker thread (1 s tick, GPS updates), read by any thread;
// every read and write is guarded, so no reader sees a time half carried.
#pragma once
#include <cstdint>

// Seven signed 32-bit fields in this order; the layout of every date-time the
// station exchanges (AMD records keep the same seven words).
struct StationClock {
  int32_t milliseconds = 0;  // 0..999
  int32_t seconds = 0;       // 0..59
  int32_t minutes = 0;       // 0..59
  int32_t hours = 0;         // 0..23
  int32_t day = 1;           // 1..31
  int32_t month = 1;         // 1..12
  int32_t year = 1970;       // four digits
};
static_assert(sizeof(StationClock) == 28, "seven 32-bit words");

// The current UTC time (see the banner for its source).
void GetUtcTime(StationClock* out);
StationClock GetUtcTime();

// The computer's UTC time with milliseconds 0 (what GetUtcTime gives without
// a GPS fix).
StationClock ComputerUtcTime();

// Tests replace the computer's clock with their own; nullptr restores it.
using UtcTimeSource = StationClock (*)();
void SetUtcTimeSource(UtcTimeSource source);

// What the GPS receiver last parsed, as the clock needs it.
struct GpsClockReading {
  bool has_fix = false;
  int32_t year2 = 0;  // two digits
  int32_t month = 1, day = 1, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
// The GPS receiver registers how to read it (nullptr: no receiver).
using GpsClockSource = GpsClockReading (*)();
void SetGpsClockSource(GpsClockSource source);

// Sets the station clock from the GPS receiver's last time and date, restarts
// the 1 s clock timer so the next tick comes a full second later, and
// refreshes the status bar. Called after every sentence the GPS receiver has
// parsed, with or without a fix.
void SetClockFromGps();

// Sets the station clock directly (GPS time source and tests).
void SetStationClock(const StationClock& time);
StationClock GetStationClock();

// Adds one second to the station clock with carries (every EV_CLOCK_TIMER).
void ClockSecondTick();

// The SGC-2000 driver hands over the radio's time; the station keeps its own.
void SetClockFromRadio(const StationClock& time);

// Adds ms (0 or more) to a UTC time with carries; at most one day is carried
// per call.
void AddMilliseconds(StationClock* time, int32_t ms);

// Days of a month in the Gregorian calendar (month 1..12).
int DaysInMonth(int month, int year);
