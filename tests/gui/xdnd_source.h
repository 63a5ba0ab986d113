// A file manager in miniature: drops a text/uri-list on whatever window lies under a point of
// the screen, speaking the XDND protocol from its own X connection on its own thread, so that
// the window under test receives a real drop through tkdnd.
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace trv::testing {

struct XdndOutcome {
  bool found_target = false;     // an XdndAware window lies under the point
  bool position_accepted = false;  // its XdndStatus accepted the drop
  bool finished = false;         // it sent XdndFinished
  std::string finished_action;   // the action atom's name in XdndFinished ("XdndActionCopy")
  std::string error;             // set when a step timed out
};

class XdndSource {
 public:
  // Starts dropping `uri_list` at root coordinates (x, y) of the default display, waiting up
  // to `seconds` for each answer of the target.
  XdndSource(int x, int y, std::string uri_list, int seconds = 5);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  bool done() const { return done_; }
  // Valid once done() is true.
  const XdndOutcome& outcome() const { return outcome_; }

 private:
  void run(int x, int y);
  std::string uri_list_;
  int seconds_;
  XdndOutcome outcome_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace trv::testing
