// Whole-or-nothing file writing: the target either keeps its old content or gets the new
// content complete, never a truncated mix, whatever fails on the way.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace trv {

// Writes `content` to a fresh temporary file in the target's folder and renames it over
// `target`, replacing any file of that name. `sync` flushes the data to the disk before the
// rename (for files that must survive a power cut). On failure the temporary file is removed,
// the target is untouched, and trv::Error carries "{failure_message}{target}" and the
// system's reason.
void write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           const std::string& failure_message, bool sync = false);

// The same, piece by piece, for a text too large to hold whole: the pieces go to a fresh
// temporary file in the target's folder, and commit() renames it over `target`. Destroyed
// without a successful commit(), it removes the temporary file and the target is untouched.
// Failures throw trv::Error as above.
class AtomicFileWriter {
 public:
  AtomicFileWriter(std::filesystem::path target, std::string failure_message);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(std::string_view piece);
  void commit(bool sync = false);

 private:
  struct FileClose {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  [[noreturn]] void fail(const std::string& reason) const;

  std::filesystem::path target_;
  std::string failure_message_;
  std::filesystem::path temp_;
  std::unique_ptr<std::FILE, FileClose> file_;
  bool committed_ = false;
};

}  // namespace trv
