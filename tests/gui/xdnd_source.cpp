/*
 * Plays the source side of an XDND drop from its own X connection on a background thread. It finds
 * the topmost window under a root point that has the XdndAware property, takes the XdndSelection
 * with a 1×1 window, sends XdndEnter and XdndPosition, waits for XdndStatus, then sends XdndDrop
 * and waits for XdndFinished. While it waits, wait_for answers the target's requests for
 * text/uri-list with the stored list. Results go into outcome_, and done_ is set only after run
 * returns, so callers read the outcome after done() turns true.
 */
#include "tests/gui/xdnd_source.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/select.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace trv::testing {

namespace {

// Deleter that closes the display on every return path of run, including the early error returns.
struct DisplayClose {
  void operator()(Display* d) const noexcept { XCloseDisplay(d); }
};

// Waits up to `seconds` for an event that `match` accepts, answering selection requests with
// `data` meanwhile.
template <typename Match>
bool wait_for(Display* dpy, Window source, const std::string& data, Atom uri_type, int seconds, Match match) {
  // Each call gets its own full `seconds`, so the status wait and the finish wait each have the
  // whole timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    while (XPending(dpy)) {
      XEvent ev;
      XNextEvent(dpy, &ev);
      // Selection requests are answered whatever match waits for, because the target may fetch the
      // data before it sends the awaited message.
      if (ev.type == SelectionRequest) {
        const XSelectionRequestEvent& req = ev.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = req.requestor;
        reply.xselection.selection = req.selection;
        reply.xselection.target = req.target;
        reply.xselection.time = req.time;
        // A property of None in the reply refuses the request, so any target other than
        // text/uri-list is refused.
        reply.xselection.property = None;
        if (req.target == uri_type) {
          // A requestor that passes no property gets the data on the target atom, following the
          // ICCCM convention.
          Atom property = req.property != None ? req.property : req.target;
          XChangeProperty(dpy, req.requestor, property, uri_type, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
          reply.xselection.property = property;
        }
        XSendEvent(dpy, req.requestor, False, 0, &reply);
        XFlush(dpy);
        continue;
      }
      if (match(ev)) return true;
    }
    // Sleeps at most 20 ms on the connection's socket, waking early when events arrive, so the
    // deadline can be overshot by about one such wait.
    fd_set fds;
    FD_ZERO(&fds);
    FD_SET(ConnectionNumber(dpy), &fds);
    timeval tv{0, 20000};
    select(ConnectionNumber(dpy) + 1, &fds, nullptr, nullptr, &tv);
  }
  (void)source;
  return false;
}

// XDND messages are five 32-bit longs; an event mask of 0 delivers the message to the client that
// created `target`.
void send_client_message(Display* dpy, Window target, Atom type, long l0, long l1, long l2, long l3, long l4) {
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.display = dpy;
  ev.xclient.window = target;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = l0;
  ev.xclient.data.l[1] = l1;
  ev.xclient.data.l[2] = l2;
  ev.xclient.data.l[3] = l3;
  ev.xclient.data.l[4] = l4;
  XSendEvent(dpy, target, False, NoEventMask, &ev);
  XFlush(dpy);
}

}  // namespace

XdndSource::XdndSource(int x, int y, std::string uri_list, int seconds)
    : uri_list_(std::move(uri_list)), seconds_(seconds) {
  // The lambda captures this, and the destructor joins the thread, so the object outlives the
  // work.
  thread_ = std::thread([this, x, y] {
    run(x, y);
    done_ = true;
  });
}

XdndSource::~XdndSource() {
  if (thread_.joinable()) thread_.join();
}

void XdndSource::run(int x, int y) {
  std::unique_ptr<Display, DisplayClose> display(XOpenDisplay(nullptr));
  if (!display) {
    outcome_.error = "no display";
    return;
  }
  Display* dpy = display.get();
  const Window root = DefaultRootWindow(dpy);
  const Atom aware = XInternAtom(dpy, "XdndAware", False);
  const Atom enter = XInternAtom(dpy, "XdndEnter", False);
  const Atom position = XInternAtom(dpy, "XdndPosition", False);
  const Atom status = XInternAtom(dpy, "XdndStatus", False);
  const Atom drop = XInternAtom(dpy, "XdndDrop", False);
  const Atom finished = XInternAtom(dpy, "XdndFinished", False);
  const Atom selection = XInternAtom(dpy, "XdndSelection", False);
  const Atom copy = XInternAtom(dpy, "XdndActionCopy", False);
  const Atom uri_type = XInternAtom(dpy, "text/uri-list", False);

  // The topmost XdndAware window under the point, searched from the root down as a file
  // manager does.
  Window target = None;
  // Descends from the root: XTranslateCoordinates gives the child of w under the point, or None at
  // a leaf. The root itself is never taken as the target.
  for (Window w = root; w != None;) {
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* prop = nullptr;
    if (w != root && XGetWindowProperty(dpy, w, aware, 0, 1, False, AnyPropertyType, &type, &format, &items,
                                        &after, &prop) == Success && prop) {
      XFree(prop);
      target = w;
      break;
    }
    int wx, wy;
    Window child = None;
    XTranslateCoordinates(dpy, root, w, x, y, &wx, &wy, &child);
    w = child;
  }
  // Without a target, found_target stays false and no error is set.
  if (target == None) return;
  outcome_.found_target = true;

  const Window source = XCreateSimpleWindow(dpy, root, 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(dpy, selection, source, CurrentTime);
  // The high byte of l[1] is protocol version 5; bit 0 clear means the types are in l[2..4], here
  // only text/uri-list.
  send_client_message(dpy, target, enter, static_cast<long>(source), 5L << 24, static_cast<long>(uri_type), 0, 0);
  // The point is packed with x high and y low, e.g. (100, 50) gives 100<<16 | 50 = 6553650; l[4]
  // asks for the copy action.
  send_client_message(dpy, target, position, static_cast<long>(source), 0, (static_cast<long>(x) << 16) | y,
                      CurrentTime, static_cast<long>(copy));
  XClientMessageEvent status_event{};
  if (!wait_for(dpy, source, uri_list_, uri_type, seconds_, [&](const XEvent& ev) {
        if (ev.type != ClientMessage || ev.xclient.message_type != status) return false;
        status_event = ev.xclient;
        return true;
      })) {
    outcome_.error = "no XdndStatus";
    return;
  }
  // Bit 0 of XdndStatus's l[1] is the accept flag; the drop is sent whether or not it is set.
  outcome_.position_accepted = status_event.data.l[1] & 1;
  send_client_message(dpy, target, drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
  XClientMessageEvent finished_event{};
  if (!wait_for(dpy, source, uri_list_, uri_type, seconds_, [&](const XEvent& ev) {
        if (ev.type != ClientMessage || ev.xclient.message_type != finished) return false;
        finished_event = ev.xclient;
        return true;
      })) {
    outcome_.error = "no XdndFinished";
    return;
  }
  outcome_.finished = true;
  // l[2] of XdndFinished carries the performed action's atom; None leaves finished_action empty.
  if (finished_event.data.l[2] != None) {
    char* name = XGetAtomName(dpy, static_cast<Atom>(finished_event.data.l[2]));
    if (name) {
      outcome_.finished_action = name;
      XFree(name);
    }
  }
  // On the earlier returns, closing the display frees this window.
  XDestroyWindow(dpy, source);
}

}  // namespace trv::testing
