// Not built yet: does nothing.
#include "core/api/text_api_server.h"

namespace TextApiServer {
void Init() {}
void Stop() {}
void FlagAmdSent() {}
void NotifyAmdReceived(const char*, const char*, const char*) {}
void NotifyLinked(const char*) {}
void NotifyLinkedTo(const char*) {}
void NotifyAmdSent() {}
void NotifyResumedScanning() {}
void NotifyCallFailed() {}
void NotifyLinkDown(const char*) {}
}  // namespace TextApiServer
