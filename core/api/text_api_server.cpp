// Not built yet: does nothing.
#include "core/api/text_api_server.h"

namespace TextApiServer {
void Init() {}
void Stop() {}
void FlagAmdSent() {}
void NotifyAmdReceived(const char*, const char*, const char*) {}
}  // namespace TextApiServer
