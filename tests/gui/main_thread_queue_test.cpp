/*
 * Tests MainThreadQueue under the Tk fixture. Calls posted from a worker thread must run on the
 * thread that pumps Tcl events, in posting order. They must keep running inside a nested vwait,
 * wake a blocked Tcl_DoOneEvent, be dropped with their queue, and survive one call throwing.
 * pump_until drives the loop in non-blocking steps, so every wait has a bound.
 */
#include "app/gui/main_thread_queue.h"

#include <tcl.h>

#include <chrono>
#include <thread>
#include <vector>

#include "tests/gui/gui_fixture.h"

namespace trv::testing {
namespace {

using gui::MainThreadQueue;
using Clock = std::chrono::steady_clock;

using Queue = GuiTest;

// Processes events until `done` or the deadline; true when `done`.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto deadline = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > deadline) return false;
    // TCL_DONT_WAIT keeps a step from blocking, so the deadline is checked about every
    // millisecond; the sleep keeps the loop from spinning.
    Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TEST_F(Queue, CallsFromAnotherThreadRunOnTheMainThreadInPostingOrder) {
  MainThreadQueue queue;
  std::vector<int> seen;
  const auto main_id = std::this_thread::get_id();
  bool all_on_main = true;
  std::thread worker([&] {
    for (int i = 0; i < 500; ++i) {
      queue.post([&, i] {
        all_on_main = all_on_main && std::this_thread::get_id() == main_id;
        seen.push_back(i);
      });
    }
  });
  // Joining before any pumping means all 500 posts wait queued together, so the order check covers
  // a full backlog.
  worker.join();
  ASSERT_TRUE(pump_until([&] { return seen.size() == 500; }));
  for (int i = 0; i < 500; ++i) ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
  EXPECT_TRUE(all_on_main);
}

// The first call waits in a nested event loop, as a modal dialog does; the later calls still run
// there, in order, and the last one ends the wait.
TEST_F(Queue, LaterCallsRunInsideANestedEventLoop) {
  MainThreadQueue queue;
  std::vector<std::string> seen;
  interp->set_var("::waited", gui::TclObj("0"));
  queue.post([&] {
    seen.push_back("modal opens");
    // vwait runs a nested event loop inside this call. "a", "b" and the setter must run there, and
    // only the setter lets vwait return, so "modal closed" comes fourth.
    interp->call({"vwait", "::waited"});
    seen.push_back("modal closed");
  });
  std::thread worker([&] {
    for (const char* name : {"a", "b"}) queue.post([&, name] { seen.push_back(name); });
    queue.post([&] { interp->set_var("::waited", gui::TclObj("1")); });
    queue.post([&] { seen.push_back("after"); });
  });
  worker.join();
  ASSERT_TRUE(pump_until([&] { return seen.size() == 5; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"modal opens", "a", "b", "modal closed", "after"}));
}

// Without the alert, a loop blocked in Tcl_DoOneEvent would sleep until its next timer (here
// the 5-second guard).
TEST_F(Queue, APostWakesAnIdleEventLoop) {
  MainThreadQueue queue;
  bool ran = false;
  interp->eval("after 5000 {set ::guard 1}");
  std::thread worker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue.post([&] { ran = true; });
  });
  const auto start = Clock::now();
  while (!ran && Clock::now() - start < std::chrono::seconds(6)) Tcl_DoOneEvent(TCL_ALL_EVENTS);
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
  // Cancels the guard timer so it cannot fire during a later test.
  interp->eval("foreach id [after info] {after cancel $id}");
}

TEST_F(Queue, PendingCallsAreDroppedWithTheQueue) {
  int ran = 0;
  {
    MainThreadQueue queue;
    std::thread worker([&] {
      for (int i = 0; i < 3; ++i) queue.post([&] { ++ran; });
    });
    worker.join();
  }
  // The first queue is destroyed before any pumping. Pumping until the other queue's call runs
  // must therefore leave ran at 0.
  MainThreadQueue other;
  bool other_ran = false;
  other.post([&] { other_ran = true; });
  ASSERT_TRUE(pump_until([&] { return other_ran; }));
  EXPECT_EQ(ran, 0);
}

TEST_F(Queue, AFailingCallDoesNotStopTheOthers) {
  MainThreadQueue queue;
  std::vector<int> seen;
  queue.post([&] { seen.push_back(1); });
  queue.post([] { throw std::runtime_error("posted call failed"); });
  queue.post([&] { seen.push_back(3); });
  ASSERT_TRUE(pump_until([&] { return seen.size() == 2; }));
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

}  // namespace
}  // namespace trv::testing
