// Special calls (global and selective allcall and anycall) and queued texts.
#pragma once
#include <cstddef>
#include <cstdint>

// Each refuses with its line while a call or an exchange of the link is
// under way (CanStartSpecialCall false) and sets nothing up then.
bool CanStartSpecialCall();
void StartGlobalAllcall(uint32_t channel, const char* text);
void StartSelectiveAllcall(uint32_t channel, const char* selector, const char* text);
void StartGlobalAnycall(uint32_t channel, const char* text);
void StartSelectiveAnycall(uint32_t channel, const char* selector, const char* text);
// The address of the last special call prepared ("@?@", "@K@", "@@?", ...).
const char* GetSpecialCallAddress();

struct DataMessageRequest;
// A text as a data message (PID 4 and at most 9,999 characters of the text the
// request points at, length bytes long) with the next text-message number;
// the kind and ARQ flag are the caller's. The result of SendDataMessage.
int QueueTextMessage(DataMessageRequest* request);
// A text for a station over the data link, as the 110 message sends it: when
// a call is needed, the modem-message queue places it and hands the text to
// the data link once linked (so it is queued there only once, always ARQ);
// while linked, the text goes to the data link at once with the ARQ flag.
int SendDataLinkText(const char* address, uint8_t arq, const char* text, size_t length);
