#include "app/gui/platform.h"

#include <cstdio>
#include <memory>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace trv::gui {

namespace {
struct FileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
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
  auto set_awareness = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"));
  if (set_awareness) set_awareness(1);
  FreeLibrary(shcore);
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

bool ico_window_icons() {
#ifdef _WIN32
  return true;
#else
  return false;
#endif
}

}  // namespace trv::gui
