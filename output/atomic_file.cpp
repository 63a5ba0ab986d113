#include "output/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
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

namespace trv {

namespace fs = std::filesystem;

namespace {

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
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
  return std::system_category().message(static_cast<int>(GetLastError()));
#else
  if (std::rename(from.c_str(), to.c_str()) == 0) return {};
  return errno_text(errno);
#endif
}

bool flush_to_disk(std::FILE* f) {
#ifdef _WIN32
  return _commit(_fileno(f)) == 0;
#else
  return ::fsync(::fileno(f)) == 0;
#endif
}

// Removes the temporary file unless the rename has consumed it.
class TempFileGuard {
 public:
  explicit TempFileGuard(fs::path p) : path_(std::move(p)) {}
  ~TempFileGuard() {
    if (armed_) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  TempFileGuard(const TempFileGuard&) = delete;
  TempFileGuard& operator=(const TempFileGuard&) = delete;
  void release() { armed_ = false; }

 private:
  fs::path path_;
  bool armed_ = true;
};

}  // namespace

void write_file_atomically(const fs::path& target, std::string_view content, const std::string& failure_message,
                           bool sync) {
  const auto fail = [&](const std::string& reason) { return Error(failure_message + target.u8string(), reason); };

  static std::atomic<unsigned> counter{0};
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string stem = "." + target.filename().u8string() + "." + std::to_string(process_id()) + ".";

  fs::path temp;
  FilePtr file;
  int last_error = 0;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = folder / fs::u8path(stem + std::to_string(counter++) + ".tmp");
    file = create_new(temp);
    last_error = errno;
    if (!file && last_error != EEXIST) break;
  }
  if (!file) throw fail(errno_text(last_error));
  TempFileGuard guard(temp);

  if (!content.empty() && std::fwrite(content.data(), 1, content.size(), file.get()) != content.size())
    throw fail(errno_text(errno));
  if (std::fflush(file.get()) != 0) throw fail(errno_text(errno));
  if (sync && !flush_to_disk(file.get())) throw fail(errno_text(errno));
  if (std::fclose(file.release()) != 0) throw fail(errno_text(errno));

  const std::string reason = replace_file(temp, target);
  if (!reason.empty()) throw fail(reason);
  guard.release();
}

}  // namespace trv
