// The byte-case runner shared by the families' case tables.
#include "driver_cases.h"

#include "radio/cat_transport.h"

void DriverTest::Reply(const std::string& line) {
  Cat().QueueInput(line);
  SerialPollPorts();
}

TEST_P(DriverBytes, SendsTheModelsBytes) {
  const ByteCase& c = GetParam();
  SetUpModel(c.type);
  c.call(*this);
  EXPECT_EQ(TextWrites(), c.want);
}
