// Calls handed from another thread to the thread that owns the interpreter.
//
// A worker thread must never touch Tcl or a widget. It posts plain C++ functions here; each
// becomes an event in the owning thread's Tcl event queue (Tcl_ThreadQueueEvent), and the
// owning thread's notifier is woken (Tcl_ThreadAlert) so that an idle event loop runs it at
// once instead of at its next timer. The functions run on the owning thread in posting order,
// whenever an event loop services timer events there: the main loop, `update`, and the nested
// loops of modal dialogs (tk_messageBox, tkwait) alike.
#pragma once

#include <functional>
#include <memory>

namespace trv::gui {

class MainThreadQueue {
 public:
  // Binds the queue to the calling thread, which must be the interpreter's.
  MainThreadQueue();
  // On the owning thread: drops every call still pending, and every call posted afterwards
  // (by a thread that still holds a reference) is dropped unrun.
  ~MainThreadQueue();
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Safe from any thread; returns at once. `fn` runs later on the owning thread. An exception
  // it throws is written to the error output and goes no further.
  void post(std::function<void()> fn) const;

  // Liveness shared with the pending events.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace trv::gui
