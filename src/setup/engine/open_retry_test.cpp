#include "setup/engine/open_retry.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenRetry, OnlyAFileInUseIsWaitedForAndOnlyForFiveSeconds) {
  struct Case {
    uint32_t error;
    uint64_t elapsed_ms;
    bool target_exists;
    bool retry;
  } cases[] = {
      // ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_USER_MAPPED_FILE, whether or not
      // the target is there
      {32, 0, true, true},
      {32, 100, false, true},
      {32, 4999, true, true},
      {32, 5000, true, false},
      {32, 60000, false, false},
      {33, 0, false, true},
      {33, 4999, true, true},
      {33, 5000, true, false},
      {1224, 0, true, true},
      {1224, 4999, false, true},
      {1224, 5000, true, false},
      // ERROR_ACCESS_DENIED: a file that is there may still be held by a game going away; with
      // no file there, the folder itself refuses.
      {5, 0, true, true},
      {5, 4999, true, true},
      {5, 5000, true, false},
      {5, 0, false, false},
      {5, 4999, false, false},
      // Everything else fails at once, the target there or not: path not found, disk full,
      // invalid name, file name too long, and the neighbours of the codes above.
      {3, 0, true, false},
      {112, 0, true, false},
      {123, 0, false, false},
      {206, 0, false, false},
      {4, 0, true, false},
      {6, 0, true, false},
      {31, 0, true, false},
      {34, 0, true, false},
      {1223, 0, true, false},
      {1225, 0, true, false},
      {0, 0, true, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(retry_open(c.error, c.elapsed_ms, c.target_exists), c.retry)
        << c.error << " at " << c.elapsed_ms << (c.target_exists ? " with" : " without") << " the target";
}

}  // namespace
