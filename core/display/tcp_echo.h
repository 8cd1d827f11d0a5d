// TCP/IP echo queue: DisplayPrintf hands each echoed text here, in print
// order, and returns at once; a drain thread gives the texts, each followed by
// a carriage return, to the attached sender, waiting the pacing time (100 ms)
// after each text a client took. The TCP/IP text interface attaches its
// socket sender while it runs, so no printing thread ever waits for a client.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

// Sends one text (carriage return included) to the connected client. Returns
// true when a client took it (the pacing wait follows), false when no client
// is connected (the text is dropped, no wait). Runs on the drain thread.
using EchoSender = std::function<bool(const std::string& text)>;

// Starts the drain thread with this sender (replacing one attached before).
void AttachEchoSender(EchoSender sender);
// Stops and joins the drain thread; texts still queued are dropped.
void DetachEchoSender();
bool IsEchoSenderAttached();

// Queues a text for the client. False when the queue is full (the text is
// left out); without a sender the text is dropped and true is returned.
bool QueueEchoText(const char* text, size_t n);
// Queues a text of the interface's own (a reply) behind the echo already
// queued, so the client reads replies and console lines in the order they
// arose; sent as it is, without a carriage return, with the same pacing.
bool QueueClientText(const char* text, size_t n);
size_t EchoQueueCount();
// Blocks until the queue is empty and the drain thread idle, or until
// timeout_ms has passed; true when drained. For shutdown and tests.
bool WaitEchoDrained(int timeout_ms);

// Pacing after each text a client took; 100 ms unless changed (tests).
void SetEchoPacingMs(int ms);
// Most texts waiting; beyond it QueueEchoText refuses.
constexpr size_t kEchoQueueCapacity = 20000;
