// The byte-case runner shared by the families' case tables.
#include "driver_cases.h"

#include "radio/cat_transport.h"

void DriverTest::Reply(const std::string& line) {
  Cat().QueueInput(line);
  SerialPollPorts();
}

TEST_P(DriverCaseBytes, SendsExactlyTheseCommands) {
  const DriverCase& c = GetParam();
  GetConfig()->cat_ptt = 1;
  GetConfig()->cat_mute = 1;
  if (c.call == RadioCall::kSetUp) {
    SetRadioType(c.type);
    RadioInit();
  } else {
    InitRadio(c.type);
  }
  RunRadioCall(c);
  EXPECT_EQ(HexWrites(), c.sent);
  if (c.call != RadioCall::kSetUp) {
    EXPECT_TRUE(sleeps_.empty()) << "a driver slept on the caller's thread";
  }
}

TEST_P(DriverBytes, SendsTheModelsBytes) {
  const ByteCase& c = GetParam();
  SetUpModel(c.type);
  c.call(*this);
  EXPECT_EQ(TextWrites(), c.want);
}
