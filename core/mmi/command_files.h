// Command files (CONFIG.DAT, SHUTDOWN.DAT, macros).
#pragma once

void RunCommandFile(const char* path);
