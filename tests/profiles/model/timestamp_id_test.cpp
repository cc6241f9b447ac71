/*
 * Tests timestamp identifiers. FormatTimestampId zero-pads parts into
 * year_month_day_hour_minute_second_millisecond. LocalTimestampParts splits milliseconds since the
 * epoch by the local time zone. MakeTimestampId yields distinct, rising identifiers.
 */
#include "profiles/model/timestamp_id.h"

#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "profile_test_util.h"

namespace vantor {
namespace {

TEST(TimestampId, FormatsLocalTimeWithMilliseconds) {
  EXPECT_EQ(FormatTimestampId({2024, 3, 7, 15, 4, 9, 321}), "2024_03_07_15_04_09_321");
  EXPECT_EQ(FormatTimestampId({2025, 12, 31, 0, 0, 0, 5}), "2025_12_31_00_00_00_005");
}

TEST(TimestampId, SplitsAMomentIntoLocalTimeParts) {
  testing::ScopedEnv tz("TZ", "UTC");
  // tzset makes the C library take up the TZ just set before converting to local time.
  tzset();
  // 2024-03-07T15:04:09.321Z, and one millisecond before the epoch.
  EXPECT_EQ(FormatTimestampId(LocalTimestampParts(1709823849321)), "2024_03_07_15_04_09_321");
  // -1 ms lands on the previous second at 999 ms, not on the epoch itself.
  EXPECT_EQ(FormatTimestampId(LocalTimestampParts(-1)), "1969_12_31_23_59_59_999");
  // "CET-1" is one hour east of UTC, so 15:04 becomes 16:04; both ScopedEnv objects put TZ back as
  // they go out of scope.
  testing::ScopedEnv plusOne("TZ", "CET-1");  // POSIX form: needs no time zone data
  tzset();
  EXPECT_EQ(FormatTimestampId(LocalTimestampParts(1709823849321)), "2024_03_07_16_04_09_321");
}

// Four threads make 1000 identifiers each; all 4000 must differ and each thread's own run must
// rise.
TEST(TimestampId, IdentifiersMadeInOneMillisecondStillDiffer) {
  // Far more identifiers than milliseconds pass, from several threads at once.
  constexpr int kThreads = 4;
  constexpr int kEach = 1000;
  std::vector<std::vector<std::string>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kEach; ++i) made[t].push_back(MakeTimestampId());
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::set<std::string> all;
  for (const auto& ids : made) {
    for (size_t i = 0; i < ids.size(); ++i) {
      EXPECT_TRUE(testing::LooksLikeTimestampId(ids[i])) << ids[i];
      if (i > 0) {
        EXPECT_LT(ids[i - 1], ids[i]) << "identifiers of one thread go forward";
      }
      all.insert(ids[i]);
    }
  }
  EXPECT_EQ(all.size(), static_cast<size_t>(kThreads * kEach));
}

}  // namespace
}  // namespace vantor
