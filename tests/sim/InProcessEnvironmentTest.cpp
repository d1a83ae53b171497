// The built-in device on port 9, set up by QT40_SIM_OPTIONS (see CMakeLists).
#include <gtest/gtest.h>

#include "drivers/iso1745/isolnk.h"
#include "sim/InProcessDevice.h"

namespace {

// The reply is read from a zeroed 256-byte buffer, and answer takes it up to the first NUL; the
// returned length is ignored.
int16_t Transfer(int16_t handle, const char* request, std::string& answer) {
  char buffer[256] = {};
  int16_t length = 0;
  int16_t status = IsoTransfer(static_cast<uint32_t>(handle), sizeof buffer, buffer, request, &length);
  answer = buffer;
  return status;
}

TEST(InProcessDevice, TakesItsSetUpFromTheEnvironment) {
  int16_t handle = -1;
  ASSERT_EQ(IsoOpen(9, 9600, 7, 1, 1000, &handle), 0);
  std::string answer;
  EXPECT_EQ(Transfer(handle, "MU0021,0,1", answer), 0);
  EXPECT_EQ(answer, "21=77");
  // The fault strikes only once: the same request sent right after it succeeds.
  EXPECT_EQ(Transfer(handle, "MU00B4,3,0", answer), ISO_ERR_NAK) << "the injected fault";
  EXPECT_EQ(Transfer(handle, "MU00B4,3,0", answer), 0);
  EXPECT_EQ(answer.substr(0, 10), "B4,3,0=24,");
  EXPECT_EQ(IsoClose(static_cast<uint32_t>(handle)), 0);

  // New line options restart the servers; the device keeps its state.
  mu50::CServeOptions options = mu50::InProcessServeOptions();
  options.fault = {};
  // The address appears as the two digits after "MU", so the requests below use "MU12".
  options.address = 12;
  mu50::SetInProcessServeOptions(options);
  ASSERT_EQ(IsoOpen(9, 9600, 7, 1, 1000, &handle), 0);
  EXPECT_EQ(Transfer(handle, "MU1221,0,1", answer), 0);
  EXPECT_EQ(answer, "21=77");
  EXPECT_EQ(IsoClose(static_cast<uint32_t>(handle)), 0);
}

}  // namespace
