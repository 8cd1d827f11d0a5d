#include "core/front_end.h"

#include <atomic>

namespace {
NullFrontEnd g_null;
std::atomic<FrontEnd*> g_owner{nullptr};
}  // namespace

void SetFrontEnd(FrontEnd* owner) { g_owner.store(owner); }

FrontEnd& GetFrontEnd() {
  FrontEnd* f = g_owner.load();
  return f ? *f : g_null;
}
