#include "core/front_end.h"

#include <atomic>

#include "core/database/config_block.h"

namespace {
NullFrontEnd g_null;
std::atomic<FrontEnd*> g_owner{nullptr};
}  // namespace

void SetFrontEnd(FrontEnd* owner) { g_owner.store(owner); }

FrontEnd& GetFrontEnd() {
  FrontEnd* f = g_owner.load();
  return f ? *f : g_null;
}

void RaiseCallAlarm() {
  const ConfigBlock* c = GetConfig();
  if (c && c->call_alarm == 1) GetFrontEnd().Alarm(0);
}

void RaiseAmdAlarm() {
  const ConfigBlock* c = GetConfig();
  if (c && c->amd_alarm == 1) GetFrontEnd().Alarm(1);
}
