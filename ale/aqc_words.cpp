// Not built yet: does nothing.
#include "ale/aqc_words.h"

bool IsAqcWord(uint32_t) { return false; }

void UnpackAqcWord(uint32_t, char* chars, int* de) {
  chars[0] = '\0';
  *de = 0;
}
void SetAqcMessageType(int) {}
int GetAqcMessageType() { return 0; }
void SetAqcInlinkFlag(int) {}
void SetAqcAckThisFlag(int) {}
void SetAqcCommandCount(int) {}
void SendAqcTwsSounding(const char*) {}
void SendAqcTisSounding(const char*) {}
void SendAqcCall(const char*, const char*, int) {}
void SendAqcResponse(const char*, const char*) {}
void SendAqcAck(const char*) {}
void SendAqcCallList(const char* const*, int, const char*) {}
void SendAqcTisOnly(const char*) {}
void SendAqcInlinkList(const char* const*, int, const char*) {}
