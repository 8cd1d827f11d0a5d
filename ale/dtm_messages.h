// DTM data words and received-message delivery.
#pragma once

void AllocDtmBuffers();
void ResetMessageText();
