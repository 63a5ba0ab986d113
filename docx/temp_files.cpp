#include "docx/temp_files.h"

#include <system_error>

#include "docx/error.h"

namespace trv {

namespace fs = std::filesystem;

void TempFileRegistry::add(const fs::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) throw Error("程序正在退出，未写入临时文件：" + path.u8string());
  paths_.insert(path);
}

void TempFileRegistry::forget(const fs::path& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  paths_.erase(path);
}

void TempFileRegistry::remove_all_and_close() noexcept {
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
  for (const auto& path : paths_) {
    std::error_code ec;
    fs::remove(path, ec);
    // The archive library writes a package beside its target first, under the target's name
    // and a suffix; registered names are unique, so such a file is ours.
    const std::string prefix = path.filename().u8string() + ".";
    for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().u8string();
      if (name.compare(0, prefix.size(), prefix) == 0) fs::remove(it->path(), ec);
    }
  }
  paths_.clear();
}

std::set<fs::path> TempFileRegistry::paths() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return paths_;
}

TempFileRegistry& temp_files() {
  static TempFileRegistry registry;
  return registry;
}

TempPath::TempPath(fs::path path) : path_(std::move(path)) { temp_files().add(path_); }

TempPath::~TempPath() {
  if (armed_) {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  temp_files().forget(path_);
}

void TempPath::release() { armed_ = false; }

}  // namespace trv
