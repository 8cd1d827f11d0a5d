// The KORAL TCP/IP text interface.
#pragma once

namespace TextApiServer {
void Init();
void Stop();
// An AMD text went into a transmitted frame.
void FlagAmdSent();
// A received AMD: the own address or net it was sent to, the sender, the text.
void NotifyAmdReceived(const char* called, const char* sender, const char* text);
// Link notices to the client.
void NotifyLinked(const char* address);
void NotifyLinkedTo(const char* address);
void NotifyAmdSent();
void NotifyResumedScanning();
void NotifyCallFailed();
void NotifyLinkDown(const char* address);
}  // namespace TextApiServer
