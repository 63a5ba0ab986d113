#include "app/gui/platform.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>

#include "app/core/config.h"
#include "docx/error.h"
#include "office/utf16.h"
#include <shellapi.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <vector>

extern char** environ;
#endif

namespace trv::gui {

namespace {
struct FileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};

#ifndef _WIN32
// The file-manager launchers started so far and not yet reaped. They are reaped without
// waiting at the next start, so none lingers as a zombie for long and the window never blocks.
std::vector<pid_t>& launchers() {
  static std::vector<pid_t> pids;
  return pids;
}

void reap_finished_launchers() {
  auto& pids = launchers();
  pids.erase(std::remove_if(pids.begin(), pids.end(),
                            [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; }),
             pids.end());
}
#endif

#ifdef _WIN32
// A window that accepts dropped files: Tk's window procedure that it replaced, and the
// program's handler. The main window and the tender dialog each have one.
struct DropTarget {
  HWND window = nullptr;
  WNDPROC tk_procedure = nullptr;
  std::function<void(const std::vector<std::string>&)> on_drop;
};

std::vector<DropTarget>& drop_targets() {
  static std::vector<DropTarget> targets;
  return targets;
}

DropTarget* drop_target(HWND window) {
  for (DropTarget& target : drop_targets())
    if (target.window == window) return &target;
  return nullptr;
}

std::vector<std::string> dropped_paths(HDROP drop) {
  std::vector<std::string> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    if (DragQueryFileW(drop, i, path.data(), length + 1) != length) continue;
    path.resize(length);
    paths.push_back(office::utf8_from_utf16(std::u16string(path.begin(), path.end())));
  }
  return paths;
}

LRESULT CALLBACK drop_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  DropTarget* target = drop_target(window);
  if (!target) return DefWindowProcW(window, message, wparam, lparam);  // not reached: set only on targets
  if (message == WM_DROPFILES) {
    const auto drop = reinterpret_cast<HDROP>(wparam);
    // A copy: the handler may open or close a window, and with it change the list of targets.
    const auto on_drop = target->on_drop;
    try {
      const auto paths = dropped_paths(drop);
      if (on_drop) on_drop(paths);
    } catch (...) {
      // The list stays as it was; the window procedure must return normally.
    }
    DragFinish(drop);
    return 0;
  }
  const WNDPROC tk_procedure = target->tk_procedure;
  if (message == WM_NCDESTROY) {
    DragAcceptFiles(window, FALSE);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(tk_procedure));
    auto& targets = drop_targets();
    targets.erase(targets.begin() + (target - targets.data()));
  }
  return CallWindowProcW(tk_procedure, window, message, wparam, lparam);
}
#endif
}  // namespace

std::filesystem::path executable_dir() {
#ifdef _WIN32
  wchar_t buffer[32768];
  DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
  if (n == 0 || n >= std::size(buffer)) return {};
  return std::filesystem::path(std::wstring(buffer, n)).parent_path();
#else
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe.parent_path();
#endif
}

void declare_dpi_aware() {
#ifdef _WIN32
  HMODULE shcore = LoadLibraryW(L"shcore.dll");
  if (!shcore) return;
  using SetAwareness = HRESULT(WINAPI*)(int);
  // Through void(*)(), the type that converts to any function pointer without a warning.
  auto set_awareness = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void (*)()>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
  if (set_awareness) set_awareness(1);
  FreeLibrary(shcore);
#endif
}

void send_output_to_log() {
#ifdef _WIN32
  // A GUI program's standard streams lead nowhere; std::cout and std::cerr write through them.
  try {
    ensure_config_dir();
  } catch (const Error&) {
    return;
  }
  const auto log_file = config_dir() / "trelvane.log";
  if (!_wfreopen(log_file.c_str(), L"a", stdout)) return;
  if (!_wfreopen(log_file.c_str(), L"a", stderr)) return;
  std::setvbuf(stderr, nullptr, _IONBF, 0);
#endif
}

bool can_open_read_write(const std::filesystem::path& path) {
#ifdef _WIN32
  std::unique_ptr<std::FILE, FileClose> file(_wfopen(path.c_str(), L"r+b"));
#else
  std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "r+b"));
#endif
  return file != nullptr;
}

bool open_in_file_manager(const std::filesystem::path& folder) {
#ifdef _WIN32
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
#else
#ifdef __APPLE__
  const char* program = "open";
#else
  const char* program = "xdg-open";
#endif
  reap_finished_launchers();
  std::string path = folder.string();
  std::string name = program;
  char* argv[] = {name.data(), path.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  launchers().push_back(pid);
  return true;
#endif
}

bool native_file_drop() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

bool accept_dropped_files(const std::string& frame,
                          std::function<void(const std::vector<std::string>&)> on_drop) {
#ifdef _WIN32
  const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(frame.c_str(), nullptr, 0)));
  if (!window || !IsWindow(window) || drop_target(window)) return false;
  DropTarget target;
  target.on_drop = std::move(on_drop);
  target.window = window;
  target.tk_procedure = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&drop_procedure)));
  if (!target.tk_procedure) return false;
  drop_targets().push_back(std::move(target));
  // Explorer drops on the window under the pointer or the nearest ancestor that accepts files:
  // every widget of the top-level window lies inside this frame.
  DragAcceptFiles(window, TRUE);
  return true;
#else
  (void)frame;
  (void)on_drop;
  return false;
#endif
}

bool ico_window_icons() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

}  // namespace trv::gui
