// The feedback road's editor end: numbering, the ring of 16, the drop of a record that meets a
// busy ring, and records shown once each, oldest first.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugin/gui/feedbackintake.h"
#include "tests/support/allocationcounter.h"

namespace {

using plugin::FeedbackData;
using plugin::FeedbackIntake;

constexpr double kTick = 1.0 / 60.0;

// An intake as the editor has it once built.
struct Intake : FeedbackIntake {
    Intake() { initialize(); }
};

// The ring's lock held by another thread (the other side) while this object lives.
class HeldByTheOtherSide {
public:
    explicit HeldByTheOtherSide(FeedbackIntake& intake) : thread_([&] {
        intake.ring().lock.lock();
        held_ = true;
        while (!release_) std::this_thread::yield();
        intake.ring().lock.unlock();
    }) {
        while (!held_) std::this_thread::yield();
    }
    ~HeldByTheOtherSide() {
        release_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> held_{false}, release_{false};
    std::thread thread_;
};

void sendOne(FeedbackIntake& intake) {
    FeedbackData record;
    intake.send(record);
}

int64_t shown(FeedbackIntake& intake, double dt = kTick) {
    const FeedbackData* record = intake.takeNewer(dt);
    return record == nullptr ? -100 : record->sequence;
}

TEST(FeedbackIntake, TheRingIsMadeWhenInitialised) {
    FeedbackIntake intake;
    EXPECT_EQ(intake.ring().capacity, 0u);
    intake.initialize();
    EXPECT_EQ(intake.ring().capacity, 16u);
}

TEST(FeedbackIntake, TheFirstRecordIsShown) {
    Intake intake;
    sendOne(intake);
    EXPECT_EQ(shown(intake), 0);
}

TEST(FeedbackIntake, NothingStoredShowsNothing) {
    Intake intake;
    EXPECT_EQ(intake.takeNewer(kTick), nullptr);
}

TEST(FeedbackIntake, TwentyRecordsWithNoReaderLeaveTheNewestSixteen) {
    Intake intake;
    for (int i = 0; i < 20; ++i) sendOne(intake);
    EXPECT_EQ(intake.ring().count, 16);
    EXPECT_EQ(shown(intake), 4);
}

TEST(FeedbackIntake, ARecordMeetingABusyRingIsLostAndTheNextIsNumberedOneHigher) {
    Intake intake;
    {
        HeldByTheOtherSide reader(intake);
        sendOne(intake); // number 0, dropped
    }
    EXPECT_EQ(intake.ring().count, 0);
    sendOne(intake);
    EXPECT_EQ(shown(intake), 1);
}

TEST(FeedbackIntake, AnOldestRecordReadTwiceIsShownOnce) {
    Intake intake;
    sendOne(intake);
    // A short tick drops nothing (40 x 1.01 x 0.001 records), so the next tick reads it again.
    EXPECT_EQ(shown(intake, 0.001), 0);
    EXPECT_EQ(intake.ring().count, 1);
    EXPECT_EQ(intake.takeNewer(0.001), nullptr);
    sendOne(intake);
    // A full second: the shown record is read again (not shown), then both are dropped.
    EXPECT_EQ(shown(intake, 1.0), -100);
}

TEST(FeedbackIntake, ABusyReaderReadsNothingThisTick) {
    Intake intake;
    sendOne(intake);
    {
        HeldByTheOtherSide producer(intake);
        EXPECT_EQ(intake.takeNewer(kTick), nullptr);
    }
    EXPECT_EQ(shown(intake), 0);
}

TEST(FeedbackIntake, RecordsArriveInOrderAtTheRateTheyWereMade) {
    // A full ring drains: each tick of 1/40 s shows the next record (1.01 x 1 dropped per tick).
    Intake intake;
    for (int i = 0; i < 16; ++i) sendOne(intake);
    int64_t last = -1;
    for (int tick = 0; tick < 16; ++tick) {
        const int64_t s = shown(intake, 1.0 / 40.0);
        ASSERT_GT(s, last) << "tick " << tick;
        last = s;
    }
    EXPECT_EQ(last, 15);
}

TEST(FeedbackIntake, SendingAllocatesNothing) {
    Intake intake;
    FeedbackData record;
    record.spectrumOn = true;
    EXPECT_EQ(testsupport::allocationsOf([&] {
                  for (int i = 0; i < 100; ++i) intake.send(record);
              }),
              0u);
}

} // namespace
