#include <gtest/gtest.h>

#include "services/cpu_usage_sampler.h"
#include "unit/fakes/fakes.h"

namespace {
class CpuUsageSamplerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        FakeProcessStats = FakeProcessStatsRecord{};
        FakeProcessStats.tickMs = 10000;
    }
    // Advances the clock and the times: the system spends `system` and the process
    // `process` 100 ns units, half of each in kernel mode.
    void Spend(uint64_t ms, uint64_t system, uint64_t process) {
        FakeProcessStats.tickMs += ms;
        FakeProcessStats.systemKernel += system / 2;
        FakeProcessStats.systemUser += system - system / 2;
        FakeProcessStats.processKernel += process / 2;
        FakeProcessStats.processUser += process - process / 2;
    }
    CpuUsageSampler sampler;
};

TEST_F(CpuUsageSamplerTest, FirstCallOnlyRecordsTheTimes) {
    sampler.PrefillHistory();
    EXPECT_EQ(sampler.History().size(), 99u);
    EXPECT_EQ(sampler.Sample(), -1);
    EXPECT_EQ(sampler.History().size(), 100u);
    EXPECT_EQ(sampler.History().back(), 0);
}

TEST_F(CpuUsageSamplerTest, MeasuresOnlyAfterMoreThan200Milliseconds) {
    sampler.PrefillHistory();
    sampler.Sample();
    // A four-processor machine on which the process keeps one processor busy.
    Spend(200, 8000000, 2000000);
    EXPECT_EQ(sampler.Sample(), -1) << "200 ms after the last sample is too early";
    Spend(1, 0, 0);
    EXPECT_EQ(sampler.Sample(), 25);
    Spend(150, 6000000, 6000000);
    EXPECT_EQ(sampler.Sample(), 25);
    Spend(100, 0, 0);
    EXPECT_EQ(sampler.Sample(), 100);
    EXPECT_EQ(sampler.Current(), 100);
}

TEST_F(CpuUsageSamplerTest, HistoryStaysAtTheLimitAndHoldsClampedValues) {
    sampler.PrefillHistory();
    sampler.Sample();
    Spend(300, 1000, 3000); // more process time than the system reports: 300 %
    EXPECT_EQ(sampler.Sample(), 300);
    EXPECT_EQ(sampler.History().back(), 100);
    const size_t before = sampler.History().size();
    Spend(1, 0, 0);
    sampler.Sample();
    EXPECT_EQ(sampler.History().size(), before) << "an early call leaves the history alone";
    for (int i = 0; i < 150; ++i) {
        Spend(201, 0, 0); // no system time passes: the last value stands
        EXPECT_EQ(sampler.Sample(), 300);
    }
    EXPECT_EQ(sampler.History().size(), 100u);
    EXPECT_EQ(sampler.Limit(), 100);
    EXPECT_EQ(sampler.History().front(), 100);
}

TEST_F(CpuUsageSamplerTest, FailedQueriesChangeNothing) {
    sampler.PrefillHistory();
    sampler.Sample();
    Spend(300, 1000, 500);
    FakeProcessStats.systemTimesFail = true;
    EXPECT_EQ(sampler.Sample(), -1);
    FakeProcessStats.systemTimesFail = false;
    FakeProcessStats.processTimesFail = true;
    EXPECT_EQ(sampler.Sample(), -1);
    EXPECT_EQ(sampler.History().size(), 100u) << "a failed query does not append";
    FakeProcessStats.processTimesFail = false;
    EXPECT_EQ(sampler.Sample(), 50);
}

TEST_F(CpuUsageSamplerTest, IdleSystemKeepsTheLastValue) {
    sampler.PrefillHistory();
    sampler.Sample();
    Spend(300, 1000, 100);
    EXPECT_EQ(sampler.Sample(), 10);
    Spend(300, 0, 0); // no system time passed: nothing to divide by
    EXPECT_EQ(sampler.Sample(), 10);
}
} // namespace
