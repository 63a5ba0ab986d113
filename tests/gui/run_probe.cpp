// Measures how responsive the window stays while the large generated bid (bench/) is checked:
// a Tcl timer ticks every 10 ms on the main thread, "开始检查" is pressed from the event loop,
// and the largest gap between two ticks is reported, for the start handler (which counts the
// paragraphs on the main thread) and for the time the worker runs. Dialogs are recorded
// stand-ins, the settings come from an empty home folder and no file manager is opened.
// Run it under a display: xvfb-run -a build/run_probe
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/gui/checker_app.h"
#include "bench/large_document.h"
#include "tests/support/docx_builder.h"

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Ticks {
  Clock::time_point last;
  std::vector<std::pair<Clock::time_point, Clock::time_point>> gaps;  // (previous tick, this tick)
};

// The largest gap that begins in [from, to).
double largest_gap(const Ticks& ticks, Clock::time_point from, Clock::time_point to) {
  double largest = 0;
  for (const auto& [before, at] : ticks.gaps)
    if (before >= from && before < to) largest = std::max(largest, ms(at - before));
  return largest;
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  trv::testing::TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  fs::create_directories(home / "bin");
  { std::ofstream(home / "bin" / "xdg-open") << "#!/bin/sh\n"; }
  fs::permissions(home / "bin" / "xdg-open", fs::perms::owner_all);
  const char* path = std::getenv("PATH");
  ::setenv("PATH", ((home / "bin").string() + ":" + (path ? path : "")).c_str(), 1);

  const fs::path document = trv::bench::large_document_path();
  trv::gui::Interp interp;
  interp.init_tk();
  interp.eval("proc tk_messageBox args { lappend ::probe_dialogs $args; return ok }");
  trv::gui::CheckerApp app(interp, trv::gui::AppSetup{});
  interp.call({"update"});
  app.selected_files.push_back(document.u8string());
  interp.call({app.file_listbox, "insert", "end", document.u8string()});
  // A page-mode question, should the bid ever grow above the limit, is answered at once.
  interp.eval("bind Toplevel <Map> {if {\"%W\" eq \".page_mode\"} {after idle {.page_mode.buttons.fast invoke}}}");

  interp.eval("trace add variable ::trv::status_var write "
              "{apply {args {if {[string match ✓* $::trv::status_var]} {set ::probe_done_line $::trv::status_var}}}}");

  Ticks ticks;
  ticks.last = Clock::now();
  interp.create_command("probe_tick", [&](const trv::gui::CommandArgs&) {
    const auto now = Clock::now();
    ticks.gaps.emplace_back(ticks.last, now);
    ticks.last = now;
    interp.call({"after", "10", "probe_tick"});
    return std::string();
  });
  Clock::time_point pressed, handler_done, completed;
  interp.create_command("probe_start", [&](const trv::gui::CommandArgs&) {
    pressed = Clock::now();
    // A word of its own, so that the run asks nothing about an empty list.
    interp.call({app.sensitive_text, "insert", "1.0", "某某公司"});
    interp.call({app.start_btn, "invoke"});
    handler_done = Clock::now();
    return std::string();
  });
  interp.call({"after", "10", "probe_tick"});
  interp.call({"after", "300", "probe_start"});
  interp.run_until([&] {
    const bool done = interp.get_var("::probe_dialogs").value_or("").find("检查完成") != std::string::npos;
    if (done && completed == Clock::time_point()) completed = Clock::now();
    return done;
  });

  std::printf("document: %s, %.1f MB\n", document.c_str(), static_cast<double>(fs::file_size(document)) / 1048576);
  std::printf("file's line: %s\n", interp.get_var("::probe_done_line").value_or("(none)").c_str());
  const fs::path marked = document.parent_path() / fs::u8path("检查报告") / fs::u8path("large_bid_标记版.docx");
  std::printf("marked copy written: %s\n", fs::exists(marked) ? "yes" : "no");
  std::printf("start handler (paragraph count included): %.1f ms, largest gap %.1f ms\n", ms(handler_done - pressed),
              largest_gap(ticks, pressed, handler_done));
  std::printf("worker run until the closing dialog: %.1f ms, largest gap %.1f ms\n", ms(completed - handler_done),
              largest_gap(ticks, handler_done, completed));
  std::printf("largest gap between 10 ms ticks from the press to the closing dialog: %.1f ms (%zu ticks)\n",
              largest_gap(ticks, pressed - std::chrono::milliseconds(20), completed), ticks.gaps.size());
  // The stand-in file manager is started without waiting; its folder must outlive it.
  interp.call({"after", "200", "set ::probe_end 1"});
  interp.call({"vwait", "::probe_end"});
  return app.report_generated ? 0 : 1;
}
