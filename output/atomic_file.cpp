/*
 * Writes files by creating a temporary file beside the target that no other writer can share,
 * writing into it, flushing and closing it, then either renaming it over the target in one step or
 * moving it without replacement to the first free numbered name. The temporary file is held by a
 * TempPath from its creation until its rename succeeds, and is released only after that. Platform
 * branches supply the exclusive create, the replacing rename, the non-replacing rename and the
 * flush to disk.
 */
#include "output/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "docx/error.h"
#include "docx/temp_files.h"

namespace trv {

namespace fs = std::filesystem;

namespace {

// Closes without checking the result; finish() closes the file itself and checks, so this runs
// only for a writer abandoned on failure.
struct FileClose {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileClose>;

std::string errno_text(int err) { return std::generic_category().message(err); }

int process_id() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

// Creates `p` only when no file of that name exists, so a temporary name is never shared.
// Returns null with errno set on failure.
FilePtr create_new(const fs::path& p) {
#ifdef _WIN32
  int fd = _wopen(p.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (fd < 0) return nullptr;
  std::FILE* f = _fdopen(fd, "wb");
  if (!f) _close(fd);
#else
  int fd = ::open(p.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) ::close(fd);
#endif
  return FilePtr(f);
}

// Replaces `to` by `from` in one step; on failure returns the system's reason.
std::string replace_file(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return std::system_category().message(static_cast<int>(GetLastError()));
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return {};
  return errno_text(errno);
#endif
}

// Renames `from` to `to` only when no file is called `to`, in one step. std::nullopt when it
// was renamed, an empty text when `to` exists, else the system's reason.
std::optional<std::string> rename_no_replace(const fs::path& from, const fs::path& to) {
#ifdef _WIN32
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` already exists, which is reported
  // as the empty text.
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return std::nullopt;
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return std::string();
  return std::system_category().message(static_cast<int>(err));
#else
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return std::nullopt;
  if (errno == EEXIST) return std::string();
  // These codes mean the file system or kernel has no exclusive rename, so the hard-link route
  // below is tried; any other error is final.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno_text(errno);
#endif
  // A file system without the exclusive rename: a hard link fails on an existing name too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno == EEXIST ? std::string() : errno_text(errno);
  ::unlink(from.c_str());
  return std::nullopt;
#endif
}

bool flush_to_disk(std::FILE* f) {
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return ::fsync(::fileno(f)) == 0;
#endif
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(fs::path target, std::string failure_message)
    : target_(std::move(target)), failure_message_(std::move(failure_message)) {
  // The counter is shared by every writer in the process and the process id separates processes:
  // target r.html in process 42 gives .r.html.42.0.tmp, then .r.html.42.1.tmp.
  static std::atomic<unsigned> counter{0};
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const std::string stem = "." + target_.filename().u8string() + "." + std::to_string(process_id()) + ".";
  int last_error = 0;
  // Retries, at most 100 times, only while the name is taken by another file; any other error
  // stops at once.
  for (int attempt = 0; attempt < 100 && !file_; ++attempt) {
    temp_.emplace(folder / fs::u8path(stem + std::to_string(counter++) + ".tmp"));  // registered before it is made
    file_.reset(create_new(temp_->path()).release());
    // errno is saved right away, before release() or later calls can change it.
    last_error = errno;
    if (!file_) temp_->release();  // not made here: nothing of ours to remove
    if (!file_ && last_error != EEXIST) break;
  }
  if (!file_) {
    temp_.reset();
    fail(errno_text(last_error));
  }
}

AtomicFileWriter::~AtomicFileWriter() = default;

void AtomicFileWriter::fail(const std::string& reason) const {
  throw Error(failure_message_ + target_.u8string(), reason);
}

void AtomicFileWriter::write(std::string_view piece) {
  if (!file_) fail("文件已关闭");
  if (!piece.empty() && std::fwrite(piece.data(), 1, piece.size(), file_.get()) != piece.size())
    fail(errno_text(errno));
}

void AtomicFileWriter::finish(bool sync) {
  if (!file_) fail("文件已关闭");
  if (std::fflush(file_.get()) != 0) fail(errno_text(errno));
  if (sync && !flush_to_disk(file_.get())) fail(errno_text(errno));
  // The pointer is released before fclose, so file_ is empty even when fclose fails and the file
  // is never closed twice.
  if (std::fclose(file_.release()) != 0) fail(errno_text(errno));
}

void AtomicFileWriter::commit(bool sync) {
  finish(sync);
  const std::string reason = replace_file(temp_->path(), target_);
  if (!reason.empty()) fail(reason);
  // Only after the rename is the TempPath released, so a failed rename leaves the temporary file
  // to be removed.
  temp_->release();
  temp_.reset();
}

fs::path AtomicFileWriter::commit_new(const NameFor& name_for) {
  // Never flushes to disk, whatever the caller wants; only commit() offers `sync`.
  finish(false);
  const fs::path folder = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
  const fs::path placed = move_to_new_name(temp_->path(), folder, name_for, failure_message_);
  temp_->release();
  temp_.reset();
  return placed;
}

void write_file_atomically(const fs::path& target, std::string_view content, const std::string& failure_message,
                           bool sync) {
  AtomicFileWriter file(target, failure_message);
  file.write(content);
  file.commit(sync);
}

std::string numbered_file_name(const std::string& name, int n) {
  if (n <= 1) return name;
  const fs::path p = fs::u8path(name);
  // Only the last extension is kept apart: a.tar.gz with n = 2 gives a.tar(2).gz.
  return p.stem().u8string() + "(" + std::to_string(n) + ")" + p.extension().u8string();
}

fs::path move_to_new_name(const fs::path& from, const fs::path& folder, const NameFor& name_for,
                          const std::string& failure_message) {
  // Enough for any folder a person fills; a bound, so that a strange file system cannot loop.
  constexpr int kMaxTries = 10000;
  for (int n = 1; n <= kMaxTries; ++n) {
    const fs::path to = folder / fs::u8path(name_for(n));
    const auto outcome = rename_no_replace(from, to);
    if (!outcome) return to;
    // An empty text means the name is taken, so the next n is tried; any other reason ends the
    // search with an error naming the wanted name.
    if (!outcome->empty()) throw Error(failure_message + (folder / fs::u8path(name_for(1))).u8string(), *outcome);
  }
  throw Error(failure_message + (folder / fs::u8path(name_for(1))).u8string(), "同名文件过多");
}

fs::path write_new_file(const fs::path& folder, const NameFor& name_for, std::string_view content,
                        const std::string& failure_message) {
  // The target is name_for(1) in `folder`, so the temporary file lies in the same folder as the
  // final name and the rename stays within one file system.
  AtomicFileWriter file(folder / fs::u8path(name_for(1)), failure_message);
  file.write(content);
  return file.commit_new(name_for);
}

}  // namespace trv
