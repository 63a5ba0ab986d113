// Temporary files that must not outlive the program: a file written under a hidden name before
// it gets its own, the converted copy of a .doc file. Each is registered while it may exist.
// A program that has to end before its work is done (the window closed during a run, with a
// worker that does not stop in time) removes them all at once before it ends.
#pragma once

#include <filesystem>
#include <mutex>
#include <set>

namespace trv {

class TempFileRegistry {
 public:
  // Registers `path` before the file is made. Throws trv::Error once the registry is closed:
  // the program is ending, and the file must not be made.
  void add(const std::filesystem::path& path);
  // The file is gone or has been given its own name.
  void forget(const std::filesystem::path& path);
  // Removes every registered file, with any file named like it plus "." and a suffix (what the
  // archive library writes beside it), and refuses later registrations. Never throws.
  void remove_all_and_close() noexcept;
  std::set<std::filesystem::path> paths() const;

 private:
  mutable std::mutex mutex_;
  std::set<std::filesystem::path> paths_;
  bool closed_ = false;
};

// The program's one registry.
TempFileRegistry& temp_files();

// One registered temporary file: the file is removed, and the registration dropped, when this
// goes out of scope, unless release() says that the file has been moved to its own name.
class TempPath {
 public:
  // Throws trv::Error when the program is ending.
  explicit TempPath(std::filesystem::path path);
  ~TempPath();
  TempPath(const TempPath&) = delete;
  TempPath& operator=(const TempPath&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void release();

 private:
  std::filesystem::path path_;
  bool armed_ = true;
};

}  // namespace trv
