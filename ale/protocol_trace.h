// Protocol trace of the ALE engine.
#pragma once

// "State = %s\n" with the current link state, while state tracing is on.
void TraceLinkState();
