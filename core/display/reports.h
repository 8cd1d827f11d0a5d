// Operator reports: the options, the channel table, the other, own and net
// address books, the linking-protection keys and the command summary, each a
// fixed sequence of DisplayPrintf calls (so a TCP/IP client reads them in call
// order). MANUAL display mode gives the readable form; UPLOAD and AUTO give
// terse bracketed lines for a program on the TCP/IP interface.
// Takes the station database; gives console text.
#pragma once

struct ChannelRecord;
struct NetRecord;
struct OtherAddressRecord;
struct LqaEntry;

void ShowOptions();
// Channels in use from n upward (at most 16), for n up to 100.
void ShowChannels(int n);
// Every channel in use in the current scan group.
void ShowGroupChannels();
void ShowChannel(const ChannelRecord* record);
// The channel-table header (MANUAL mode only).
void ShowChannelHeader();
// arguments[1]: station, arguments[2]: channel. count 1 (or 2 with an empty
// station): the whole book; count 3: one station on one channel.
void ShowOtherAddresses(const char* const* arguments, int count);
void ShowOwnAddresses();
void ShowNetAddresses();
void ShowNetAddress(const NetRecord* net);
void ShowKeys();
void ShowHelp();
// ENABLE AUTO: options, group channels, other book, own addresses, nets.
void ShowAll();
// The link-quality block of one station on one channel.
void ShowLqaEntry(const LqaEntry* entry);
// The channel-quality grid of one station (no command prints it).
void ShowLqaGrid(const OtherAddressRecord* station);
