// Not built yet: does nothing.
#include "core/api/text_api_server.h"

namespace TextApiServer {
void Init() {}
void Stop() {}
}  // namespace TextApiServer
