#include "app/gui/main_thread_queue.h"

#include <tcl.h>

#include <atomic>
#include <exception>
#include <iostream>

namespace trv::gui {

struct MainThreadQueue::Shared {
  Tcl_ThreadId thread = Tcl_GetCurrentThread();
  std::atomic<bool> open{true};
};

namespace {

struct Payload {
  std::shared_ptr<MainThreadQueue::Shared> shared;
  std::function<void()> fn;
};

// Tcl frees the event block itself with ckfree after the handler (or the delete filter) says
// so; the C++ payload it points to is freed here, never by Tcl.
struct QueuedCall {
  Tcl_Event header;  // first, so that a Tcl_Event* is a QueuedCall*
  Payload* payload;
};

int run_call(Tcl_Event* event, int flags) {
  // Serviced like Tcl's own zero-delay timers: not by loops that only want idle or file events.
  if (!(flags & TCL_TIMER_EVENTS)) return 0;
  auto* call = reinterpret_cast<QueuedCall*>(event);
  std::unique_ptr<Payload> payload(call->payload);
  call->payload = nullptr;
  if (payload->shared->open.load()) {
    try {
      payload->fn();
    } catch (const std::exception& e) {
      std::cerr << e.what() << std::endl;
    } catch (...) {
      std::cerr << "unknown exception in a posted call" << std::endl;
    }
  }
  return 1;
}

// Tcl_DeleteEvents filter: the pending calls of one queue. A call that is running at that
// moment has its proc cleared by Tcl and is not matched; it frees itself when it returns.
int pending_of(Tcl_Event* event, ClientData owner) {
  if (event->proc != run_call) return 0;
  auto* call = reinterpret_cast<QueuedCall*>(event);
  if (!call->payload || call->payload->shared.get() != owner) return 0;
  delete call->payload;
  call->payload = nullptr;
  return 1;
}

}  // namespace

MainThreadQueue::MainThreadQueue() : shared_(std::make_shared<Shared>()) {}

MainThreadQueue::~MainThreadQueue() {
  shared_->open.store(false);
  Tcl_DeleteEvents(pending_of, shared_.get());
}

void MainThreadQueue::post(std::function<void()> fn) const {
  if (!shared_->open.load()) return;
  auto payload = std::make_unique<Payload>(Payload{shared_, std::move(fn)});
  auto* call = reinterpret_cast<QueuedCall*>(ckalloc(sizeof(QueuedCall)));
  call->header.proc = run_call;
  call->header.nextPtr = nullptr;
  call->payload = payload.release();
  Tcl_ThreadQueueEvent(shared_->thread, &call->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(shared_->thread);
}

}  // namespace trv::gui
