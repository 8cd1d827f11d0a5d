// Voice identification.
#pragma once

void SetVoiceIdDue();
