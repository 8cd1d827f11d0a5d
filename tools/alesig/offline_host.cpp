#include "tools/alesig/offline_host.h"

namespace alesig {

bool IsBasicAddressWord(uint32_t w) {
  for (uint32_t c : {(w >> 14) & 0x7F, (w >> 7) & 0x7F, w & 0x7F})
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '?' || c == '@')) return false;
  return true;
}

}  // namespace alesig
