#include "lists/area_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "testing/fake_file_base.h"

namespace {

// A consumer that writes down each area's listable files as its parts deliver them,
// and how many deliveries there were. A part holds the names read since its last
// delivery, so a walk that delivers in pieces hands on the same text as one that
// delivers each area whole.
class NameLog final : public WalkConsumer {
 public:
  std::unique_ptr<AreaPart> part(const AreaRecord& area, bool) override { return std::make_unique<Part>(*this, area); }
  bool stopped() const override { return stopped_.load(); }

  std::string text;
  int deliveries = 0;
  int stop_after = 0;  // deliveries after which the consumer stops; 0: never
  std::set<std::thread::id> delivered_on;  // the threads that delivered whole areas
  bool complete = false;
  void walk_complete() override { complete = true; }

 private:
  std::atomic<bool> stopped_{false};  // read by the readers' threads

 private:
  struct Part final : AreaPart {
    Part(NameLog& to, const AreaRecord& area) : log(to), names("[" + area.name) {}
    void begin(bool) override {}
    void any_file(bool) override {}
    void file(const FileBlockValues& values, bool) override { names += " " + std::string(values.name); }
    void end() override { names += "]"; }
    std::size_t held() const override { return names.size(); }
    bool deliver() override {
      // One delivery at a time, and each after the one before: no lock is needed,
      // which ThreadSanitizer checks.
      if (names.ends_with("]")) log.delivered_on.insert(std::this_thread::get_id());
      log.text += names;
      names.clear();
      ++log.deliveries;
      if (log.deliveries == log.stop_after) log.stopped_.store(true);
      return !log.stopped_.load();
    }
    NameLog& log;
    std::string names;
  };
};

struct WalkRun {
  WalkEnd end = WalkEnd::complete;
  std::string text;
  int deliveries = 0;
  bool complete = false;
  bool on_calling_thread = false;  // whole areas were delivered by the calling thread
  bool on_other_threads = false;   // ... by others
};

/// Walks `areas` of `files` on `readers` readers; `readers_deliver` and `piece_bytes`
/// as the walk's plan says. Each reader fails at its positioning call `failing_call`
/// (0: none); the consumer stops after `stop_after` deliveries (0: never).
WalkRun walk(const std::vector<FakeFile>& files, const AreaList& areas, int readers, bool readers_deliver,
             std::size_t piece_bytes, int failing_call = 0, int stop_after = 0) {
  FakeFileBase base;
  base.files = files;
  base.failing_positioning_call = failing_call;
  base.open_readers("BASE", readers);
  NameLog log;
  log.stop_after = stop_after;
  WalkPlan plan;
  plan.readers_deliver = readers_deliver;
  plan.piece_bytes = piece_bytes;
  WalkRun run;
  run.end = walk_listed_areas(base, areas, {&log}, plan);
  run.text = log.text;
  run.deliveries = log.deliveries;
  run.complete = log.complete;
  run.on_calling_thread = log.delivered_on.count(std::this_thread::get_id()) > 0;
  run.on_other_threads = log.delivered_on.size() > (run.on_calling_thread ? 1u : 0u);
  return run;
}

class AreaWalk : public ::testing::Test {
 protected:
  AreaWalk() {
    for (std::int32_t number = 1; number <= 12; ++number) {
      AreaRecord area;
      area.name = "A" + std::to_string(number);
      area.number = number;
      area.listed = number % 5 == 0 ? 0 : 1;  // areas 5 and 10 are not listed
      areas_.push_back(area);
      for (int file = 0; file < number * 7; ++file) {
        FakeFile one;
        one.area = number;
        one.name = "F" + std::to_string(number) + "." + std::to_string(file);
        one.listable = file % 4 == 3 ? 0 : 1;
        files_.push_back(one);
      }
    }
    alone_ = walk(files_, areas_, 1, false, 1024 * 1024);
  }

  AreaList areas_;
  std::vector<FakeFile> files_;
  WalkRun alone_;
};

// Whoever delivers (the calling thread, or the readers themselves), whole areas or in
// pieces: the parts come in the area list's order, as on one reader, and the walk
// says it is complete once, after the last of them.
TEST_F(AreaWalk, DeliversInTheAreaListsOrderWhoeverDelivers) {
  ASSERT_EQ(alone_.end, WalkEnd::complete);
  ASSERT_NE(alone_.text.find("[A12 F12.0 F12.1 F12.2 F12.4"), std::string::npos);
  ASSERT_EQ(alone_.text.find("[A5"), std::string::npos);
  const struct {
    const char* name;
    int readers;
    bool readers_deliver;
    std::size_t piece_bytes;
  } cases[] = {
      {"the calling thread delivers whole areas", 3, false, 1024 * 1024},
      {"the readers deliver whole areas", 3, true, 1024 * 1024},
      {"the calling thread delivers, pieces", 3, false, 16},
      {"the readers deliver, pieces", 3, true, 16},
      {"two readers deliver, pieces", 2, true, 16},
  };
  for (const auto& c : cases) {
    for (int round = 0; round < 20; ++round) {  // threads meet in other orders each time
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      const WalkRun run = walk(files_, areas_, c.readers, c.readers_deliver, c.piece_bytes);
      EXPECT_EQ(run.end, WalkEnd::complete);
      EXPECT_EQ(run.text, alone_.text);
      EXPECT_TRUE(run.complete);
      if (c.piece_bytes < 1024) {
        EXPECT_GT(run.deliveries, alone_.deliveries) << "pieces were delivered";
      }
      // Whole areas: by the readers when they deliver, else by the calling thread.
      EXPECT_EQ(run.on_calling_thread, !c.readers_deliver);
      EXPECT_EQ(run.on_other_threads, c.readers_deliver);
      if (::testing::Test::HasFailure()) return;
    }
  }
}

// A reader that cannot read its area ends the walk: the areas before it and the one
// that failed (as far as it was read) are delivered, nothing after it, and the walk is
// not complete. Every reader fails after a few files, so some area surely fails.
TEST_F(AreaWalk, AReadErrorEndsTheWalkAfterTheAreasBeforeIt) {
  for (const bool readers_deliver : {false, true}) {
    for (const std::size_t piece_bytes : {std::size_t{16}, std::size_t{1024 * 1024}}) {
      for (const int failing_call : {1, 5, 20}) {
        SCOPED_TRACE("readers deliver " + std::to_string(readers_deliver) + ", pieces of " +
                     std::to_string(piece_bytes) + ", call " + std::to_string(failing_call));
        const WalkRun run = walk(files_, areas_, 3, readers_deliver, piece_bytes, failing_call);
        EXPECT_EQ(run.end, WalkEnd::read_failed);
        EXPECT_FALSE(run.complete);
        // What was delivered is the beginning of the whole walk, and ends in the area
        // that failed (its "[" without its "]").
        ASSERT_LT(run.text.size(), alone_.text.size());
        EXPECT_EQ(alone_.text.substr(0, run.text.size()), run.text);
        const std::size_t last_area = run.text.rfind('[');
        ASSERT_NE(last_area, std::string::npos) << "the failed area is delivered";
        EXPECT_EQ(run.text.find(']', last_area), std::string::npos) << run.text;
      }
    }
  }
}

// A consumer that stops ends the walk after the delivery at which it stopped; a walk
// of no listed area is complete at once; both whoever delivers.
TEST_F(AreaWalk, AStoppedConsumerAndNoListedAreaEndTheWalk) {
  for (const bool readers_deliver : {false, true}) {
    SCOPED_TRACE("readers deliver " + std::to_string(readers_deliver));
    const WalkRun stopped = walk(files_, areas_, 3, readers_deliver, 1024 * 1024, 0, 4);
    EXPECT_EQ(stopped.end, WalkEnd::stopped);
    EXPECT_FALSE(stopped.complete);
    EXPECT_EQ(stopped.deliveries, 4);
    EXPECT_EQ(stopped.text, alone_.text.substr(0, stopped.text.size()));
    EXPECT_EQ(std::count(stopped.text.begin(), stopped.text.end(), '['), 4);

    AreaList none = areas_;
    for (AreaRecord& area : none) area.listed = 0;
    const WalkRun empty = walk(files_, none, 3, readers_deliver, 1024 * 1024);
    EXPECT_EQ(empty.end, WalkEnd::complete);
    EXPECT_TRUE(empty.complete);
    EXPECT_EQ(empty.text, "");
  }
}

}  // namespace
