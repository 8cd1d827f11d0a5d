// The shared text-command helper: a command that would not fit the queue's
// slot is dropped whole, never cut; fields never spill past their width.
#include "driver_cases.h"
#include "radio/drivers/other/ascii_command.h"

namespace {

void Framed(std::string_view prefix, std::string_view suffix, const char* format, ...) {
  va_list args;
  va_start(args, format);
  driver::QueueFramed(prefix, suffix, format, args);
  va_end(args);
}

TEST_F(DriverTest, CommandsLongerThanASlotAreDroppedWhole) {
  SetUpModel(2);
  const std::string fits(driver::kCatCommandMax, 'x');
  const std::string too_long(driver::kCatCommandMax + 1, 'y');
  driver::QueueTextf("%s", fits.c_str());
  driver::QueueTextf("%s", too_long.c_str());
  driver::QueueText(too_long);
  // Prefix, text and suffix count together.
  Framed("$85", "\r", "%s", std::string(driver::kCatCommandMax - 4, 'z').c_str());
  Framed("$85", "\r", "%s", std::string(driver::kCatCommandMax - 3, 'w').c_str());
  Framed(std::string(60, 'p'), "\r", "%d", 1);
  driver::QueueTextf("%s", "");
  EXPECT_EQ(TextWrites(), (std::vector<std::string>{fits, "$85" + std::string(driver::kCatCommandMax - 4, 'z') + "\r"}));
}

TEST(ClampToWidth, HoldsValuesInsideTheirField) {
  struct Case {
    int64_t value;
    int width;
    uint64_t want;
  };
  const Case cases[] = {{0, 3, 0}, {999, 3, 999}, {1000, 3, 999}, {-1, 3, 0}, {123456789, 8, 99999999}, {42, 1, 9}};
  for (const Case& c : cases) EXPECT_EQ(driver::ClampToWidth(c.value, c.width), c.want) << c.value;
}

}  // namespace
