// Mixer control.
#pragma once

void CloseMixers();
