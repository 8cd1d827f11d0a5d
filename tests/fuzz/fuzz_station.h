// What every fuzz target needs: a station of its own in a scratch folder
// (command files, ALE.DAT and logs land there), sound from the file back end
// with no file, and EXIT that asks for a shutdown instead of ending the
// process. Called once from LLVMFuzzerInitialize.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "core/database/ale_database.h"
#include "core/event_queue.h"
#include "core/mmi/command_path.h"

inline void SetUpFuzzStation() {
  // The folder goes when the run ends, so that runs do not pile up in /tmp.
  static char dir[] = "/tmp/ale_fuzz_XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) abort();
  atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  });
  setenv("ALE_AUDIO", "file:", 1);
  SetExitRequestHandler([] {});
  SetAleDatabasePath("ALE.DAT");
  LoadAleDatabase();
  CreateEventQueue();
}
