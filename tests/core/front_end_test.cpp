#include "core/front_end.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/database/ale_database.h"
#include "core/database/config_block.h"

namespace {

class AlarmRecorder : public NullFrontEnd {
 public:
  AlarmRecorder() { SetFrontEnd(this); }
  ~AlarmRecorder() override { SetFrontEnd(nullptr); }
  void Alarm(int kind) override { kinds.push_back(kind); }
  std::vector<int> kinds;
};

TEST(FrontEnd, AlarmsSoundOnlyWhileTheirOptionIsOn) {
  ResetAleDatabase();
  AlarmRecorder owner;
  GetConfig()->call_alarm = 0;
  GetConfig()->amd_alarm = 0;
  RaiseCallAlarm();
  RaiseAmdAlarm();
  EXPECT_TRUE(owner.kinds.empty());
  GetConfig()->call_alarm = 1;
  GetConfig()->amd_alarm = 1;
  RaiseCallAlarm();
  RaiseAmdAlarm();
  EXPECT_EQ(owner.kinds, (std::vector<int>{0, 1}));
}

}  // namespace
