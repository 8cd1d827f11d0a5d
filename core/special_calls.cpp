// Not built yet: does nothing.
#include "core/special_calls.h"

void StartGlobalAllcall(uint32_t /*channel*/, const char* /*text*/) {}
void StartSelectiveAllcall(uint32_t /*channel*/, const char* /*selector*/, const char* /*text*/) {}
void StartGlobalAnycall(uint32_t /*channel*/, const char* /*text*/) {}
void StartSelectiveAnycall(uint32_t /*channel*/, const char* /*selector*/, const char* /*text*/) {}
