// Radio shutdown: hands the radio back in a usable state (split off, VFOs
// back to A, audio at the un-muted level, remote control off, as each model
// needs), then drops the mute lines. Window thread, before the engine stops.
#pragma once

void RadioShutdown();
