// DTM data words and received-message delivery.
#pragma once

void AllocDtmBuffers();
void ResetMessageText();

// Received-message delivery: a character of received text, and the hand-over
// of the collected text to the received-message pane.
void PutMessageChar(char c);
void FlushMessageText();
