// Radio shutdown commands.
#pragma once

void RadioShutdown();
