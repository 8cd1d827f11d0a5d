// The KORAL TCP/IP text interface.
#pragma once

namespace TextApiServer {
void Init();
void Stop();
// An AMD text went into a transmitted frame.
void FlagAmdSent();
// A received AMD: the own address or net it was sent to, the sender, the text.
void NotifyAmdReceived(const char* called, const char* sender, const char* text);
}  // namespace TextApiServer
