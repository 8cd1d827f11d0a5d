// Not built yet: does nothing.
#include "ale/frame_composition.h"

void InitFrameComposer() {}
