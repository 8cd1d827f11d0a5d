// Not built yet: does nothing.
#include "core/transfer/file_transfer.h"

void SendFile(EventRecord* /*record*/) {}
