// Whole-or-nothing file writing: the target either keeps its old content or gets the new
// content complete, never a truncated mix, whatever fails on the way.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "docx/temp_files.h"

namespace trv {

// Writes `content` to a fresh temporary file in the target's folder and renames it over
// `target`, replacing any file of that name. `sync` flushes the data to the disk before the
// rename (for files that must survive a power cut). On failure the temporary file is removed,
// the target is untouched, and trv::Error carries "{failure_message}{target}" and the
// system's reason.
void write_file_atomically(const std::filesystem::path& target, std::string_view content,
                           const std::string& failure_message, bool sync = false);

// Names a file that may not replace another: name_for(1) is the wanted name, name_for(2),
// name_for(3) … the ones tried after it.
using NameFor = std::function<std::string(int)>;

// The wanted name, and from the second on the same with "(n)" before its last extension:
// a_检查报告.html, a_检查报告(2).html, a_检查报告(3).html.
std::string numbered_file_name(const std::string& name, int n);

// Gives the finished file `from` the first name in `folder` that no file holds, trying
// name_for(1), name_for(2) …; it never replaces a file, and writers racing for one name end up
// with different names (the name is taken by an exclusive rename, not looked at first).
// Returns the path taken. On failure `from` stays where it is and trv::Error carries
// "{failure_message}{folder/name_for(1)}" and the system's reason.
std::filesystem::path move_to_new_name(const std::filesystem::path& from, const std::filesystem::path& folder,
                                       const NameFor& name_for, const std::string& failure_message);

// The same as write_file_atomically, piece by piece, for a text too large to hold whole: the
// pieces go to a fresh temporary file in the target's folder (registered with temp_files(), so
// that a program that must end at once removes it), and commit() renames it over `target`.
// Destroyed without a successful commit, it removes the temporary file and the target is
// untouched. Failures throw trv::Error as above.
class AtomicFileWriter {
 public:
  AtomicFileWriter(std::filesystem::path target, std::string failure_message);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  void write(std::string_view piece);
  // Replaces `target`.
  void commit(bool sync = false);
  // Replaces nothing: the file takes the first free name of name_for in the target's folder,
  // as move_to_new_name (name_for(1) is normally the target's own name). Returns the path taken.
  std::filesystem::path commit_new(const NameFor& name_for);

 private:
  struct FileClose {
    void operator()(std::FILE* f) const noexcept { std::fclose(f); }
  };
  [[noreturn]] void fail(const std::string& reason) const;
  // Writes out and closes the temporary file, ready for its rename.
  void finish(bool sync);

  std::filesystem::path target_;
  std::string failure_message_;
  std::optional<TempPath> temp_;  // declared before file_: the file is closed before it is removed
  std::unique_ptr<std::FILE, FileClose> file_;
};

// Writes `content` as a new file of `folder` under the first free name (as move_to_new_name),
// whole or not at all. Returns its path; throws trv::Error as write_file_atomically.
std::filesystem::path write_new_file(const std::filesystem::path& folder, const NameFor& name_for,
                                     std::string_view content, const std::string& failure_message);

}  // namespace trv
