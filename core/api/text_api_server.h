// The KORAL TCP/IP text interface.
#pragma once

namespace TextApiServer {
void Init();
void Stop();
}  // namespace TextApiServer
