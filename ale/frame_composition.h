// Transmit frame composition and the message section queues.
#pragma once

void InitFrameComposer();
