// POSIX only: on Windows the office suite is reached through COM instead.
#ifndef _WIN32

#include "office/libreoffice_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace trv::office {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// How long the office process gets to end by itself before it is killed.
constexpr milliseconds kQuitGrace{10000};

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  Fd& operator=(Fd&& o) noexcept {
    if (this != &o) {
      reset();
      fd_ = o.fd_;
      o.fd_ = -1;
    }
    return *this;
  }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

std::string errno_text(int error) { return std::strerror(error); }

// A child process started by this program; waited for when it ends. `own_session` children
// lead a session and process group of their own, ended as a group.
class Child {
 public:
  Child() = default;
  Child(pid_t pid, bool own_session) : pid_(pid), own_session_(own_session) {}
  ~Child() { end(milliseconds(0)); }
  Child(Child&& o) noexcept : pid_(o.pid_), own_session_(o.own_session_) { o.pid_ = -1; }
  Child& operator=(Child&& o) noexcept {
    if (this != &o) {
      end(milliseconds(0));
      pid_ = o.pid_;
      own_session_ = o.own_session_;
      o.pid_ = -1;
    }
    return *this;
  }

  pid_t pid() const { return pid_; }

  // True once the process has ended; it stays unreaped (its number reserved) until end().
  bool exited() const {
    if (pid_ < 0) return true;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
  }

  // Waits up to `grace` for the process to end by itself, then kills it (with its group when
  // it leads one) and reaps it. The leader is reaped last, so that the group's number cannot
  // pass to another process while it is signalled.
  void end(milliseconds grace) noexcept {
    if (pid_ < 0) return;
    const auto deadline = Clock::now() + grace;
    while (!exited() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(50));
    if (own_session_) ::kill(-pid_, SIGKILL);
    else if (!exited()) ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool own_session_ = false;
};

std::optional<fs::path> on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t end = dirs.find(':', start);
    const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty()) {
      const fs::path candidate = fs::path(dir) / name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<fs::path> soffice_at(const fs::path& given) {
  if (!given.empty()) {
    if (::access(given.c_str(), X_OK) == 0) return given;
    return std::nullopt;
  }
  for (const char* known : {"/usr/lib/libreoffice/program/soffice", "/opt/libreoffice/program/soffice"})
    if (::access(known, X_OK) == 0) return fs::path(known);
  for (const char* name : {"soffice", "libreoffice"})
    if (auto found = on_path(name)) return found;
  return std::nullopt;
}

std::optional<fs::path> python_at(const fs::path& given) {
  if (!given.empty()) {
    if (::access(given.c_str(), X_OK) == 0) return given;
    return std::nullopt;
  }
  // The distribution's own Python first: LibreOffice's bridge is installed for it, and a
  // Python of the user's on PATH (pyenv, conda) usually lacks it.
  if (::access("/usr/bin/python3", X_OK) == 0) return fs::path("/usr/bin/python3");
  return on_path("python3");
}

fs::path find_soffice(const fs::path& given) {
  if (auto found = soffice_at(given)) return *found;
  throw OfficeUnavailable("未找到 LibreOffice。请安装 LibreOffice（Debian/Ubuntu：sudo apt install "
                          "libreoffice-writer python3-uno）");
}

fs::path find_python(const fs::path& given) {
  if (auto found = python_at(given)) return *found;
  throw OfficeUnavailable("未找到 Python 3，无法连接 LibreOffice。请安装 python3 和 python3-uno");
}

void write_file(const fs::path& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  out.close();
  if (!out) throw OfficeUnavailable("无法写入临时文件：" + path.string());
}

std::string file_url(const fs::path& path) {
  // The folder's name is made here from ASCII letters, digits and '/', '-', '_', '.'.
  return "file://" + path.string();
}

// The environment of the children: the program's own, with these variables replaced.
class Environment {
 public:
  explicit Environment(const std::vector<std::pair<std::string, std::string>>& replaced) {
    for (char** e = environ; e && *e; ++e) {
      const std::string entry = *e;
      bool keep = true;
      for (const auto& r : replaced) keep &= entry.compare(0, r.first.size() + 1, r.first + "=") != 0;
      if (keep) entries_.push_back(entry);
    }
    for (const auto& r : replaced) entries_.push_back(r.first + "=" + r.second);
    for (std::string& e : entries_) pointers_.push_back(e.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> entries_;
  std::vector<char*> pointers_;
};

class SpawnActions {
 public:
  SpawnActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  posix_spawn_file_actions_t actions;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  posix_spawnattr_t attributes;
};

// Starts `argv` with standard input and output on `io` (or /dev/null when it is -1) and
// standard error appended to `log`.
Child spawn(const std::vector<std::string>& argv, int io, const fs::path& log, bool own_session, char** envp) {
  SpawnActions actions;
  if (io >= 0) {
    posix_spawn_file_actions_adddup2(&actions.actions, io, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions.actions, io, STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions.actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  SpawnAttributes attributes;
  // Signals the program ignores (SIGPIPE) are not ignored in the child.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  posix_spawnattr_setsigdefault(&attributes.attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGDEF;
  if (own_session) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes.attributes, flags);

  std::vector<char*> args;
  std::vector<std::string> copies = argv;
  for (std::string& a : copies) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int error = posix_spawn(&pid, args[0], &actions.actions, &attributes.attributes, args.data(), envp);
  if (error != 0) throw OfficeUnavailable("无法启动 " + argv[0], errno_text(error));
  return Child(pid, own_session);
}

// A private temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "trelvane-office-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw OfficeUnavailable("无法创建临时文件夹", errno_text(errno));
    path_ = pattern;
  }
  ~TempFolder() { remove(); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  // The folder becomes the caller's to remove.
  fs::path release() {
    fs::path out = path_;
    path_.clear();
    return out;
  }
  void remove() noexcept {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
    path_.clear();
  }

 private:
  fs::path path_;
};

std::vector<std::string> office_arguments(const fs::path& soffice, const fs::path& folder) {
  return {soffice.string(), "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
          "--nofirststartwizard", "-env:UserInstallation=" + file_url(folder / "profile")};
}

std::vector<std::pair<std::string, std::string>> office_environment(const fs::path& folder) {
  return {{"FONTCONFIG_FILE", (folder / "fonts.conf").string()}, {"SAL_USE_VCLPLUGIN", "svp"}};
}

std::string tail_of(const fs::path& log) {
  std::ifstream in(log, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  constexpr std::size_t kKeep = 400;
  if (text.size() > kKeep) text = text.substr(text.size() - kKeep);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

// An office process that ended by itself before it answered.
class DiedWhileStarting : public OfficeUnavailable {
 public:
  using OfficeUnavailable::OfficeUnavailable;
};

}  // namespace

struct LibreOfficeProcess::State {
  fs::path folder;
  Child office;
  Child client;
  Fd socket;          // the program's end of the client's standard input and output
  std::string input;  // received, not yet a whole line
  bool lost = false;

  ~State() { end(); }

  void end() noexcept {
    if (socket.get() >= 0 && !lost && client.pid() > 0) {
      // The client asks the office process to end; then both are given a moment to finish.
      try {
        const std::string quit = "{\"op\":\"quit\"}\n";
        ::send(socket.get(), quit.data(), quit.size(), MSG_NOSIGNAL);
        pollfd p{socket.get(), POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(kQuitGrace.count()));
      } catch (...) {
      }
    }
    socket.reset();  // the client ends at the end of its input
    client.end(milliseconds(2000));
    office.end(lost ? milliseconds(0) : kQuitGrace);
    if (!folder.empty()) {
      std::error_code ec;
      fs::remove_all(folder, ec);
      folder.clear();
    }
  }

  [[noreturn]] void lose(const std::string& message) {
    lost = true;
    const fs::path log = folder / "client.log";
    const std::string detail = folder.empty() ? std::string() : tail_of(log);
    end();
    throw OfficeLost(message, detail);
  }
};

bool libreoffice_found(const LibreOfficeSetup& setup) {
  return soffice_at(setup.soffice) && python_at(setup.python);
}

LibreOfficeProcess::LibreOfficeProcess(const LibreOfficeSetup& setup) {
  const fs::path soffice = find_soffice(setup.soffice);
  const fs::path python = find_python(setup.python);
  // An office process can die while it starts when another starts at the same moment on a
  // machine where LibreOffice has never run (the first start writes machine-wide state); the
  // next start finds that state written. So a death while starting is tried once more.
  try {
    start(setup, soffice, python);
  } catch (const DiedWhileStarting&) {
    try {
      start(setup, soffice, python);
    } catch (const DiedWhileStarting& again) {
      throw OfficeUnavailable("LibreOffice 启动时意外退出，重试一次仍然失败", again.reason());
    }
  }
}

void LibreOfficeProcess::start(const LibreOfficeSetup& setup, const fs::path& soffice, const fs::path& python) {
  state_ = std::make_unique<State>();
  State& s = *state_;
  s.folder = TempFolder().release();
  // The office process's death, told apart from the other failures: its log says why.
  auto died = [&]() -> std::optional<DiedWhileStarting> {
    if (!state_ || state_->office.pid() <= 0 || !state_->office.exited()) return std::nullopt;
    const std::string log = tail_of(state_->folder / "office.log");
    return DiedWhileStarting("LibreOffice 启动时意外退出", log.empty() ? "进程已退出" : log);
  };
  try {
    write_file(s.folder / "fonts.conf", kLibreOfficeFontsConf);
    write_file(s.folder / "bridge.py", kLibreOfficeBridgeScript);
    const std::string pipe = "trelvane_" + std::to_string(::getpid()) + "_" + s.folder.filename().string();

    Environment office_env(office_environment(s.folder));
    std::vector<std::string> args = office_arguments(soffice, s.folder);
    args.push_back("--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    s.office = spawn(args, -1, s.folder / "office.log", /*own_session=*/true, office_env.get());

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
      throw OfficeUnavailable("无法连接 LibreOffice", errno_text(errno));
    s.socket = Fd(pair[0]);
    Fd child_end(pair[1]);
    Environment client_env({{"PYTHONIOENCODING", "utf-8"}, {"PYTHONDONTWRITEBYTECODE", "1"}});
    s.client = spawn({python.string(), (s.folder / "bridge.py").string()}, child_end.get(), s.folder / "client.log",
                     /*own_session=*/false, client_env.get());
    child_end.reset();

    send({{"op", "connect"}, {"pipe", pipe}, {"seconds", setup.start_limit.count()}});
    // The client goes on trying to connect to an office process that has died: its death is
    // watched here, so that it is known at once.
    const auto limit = setup.start_limit + std::chrono::seconds(10);
    const auto deadline = Clock::now() + limit;
    for (pollfd p{s.socket.get(), POLLIN, 0}; Clock::now() < deadline && ::poll(&p, 1, 200) == 0;)
      if (auto death = died()) throw *death;
    const nlohmann::json answer = receive(limit);
    if (!answer.value("ok", false)) {
      if (auto death = died()) throw *death;
      throw OfficeUnavailable("无法连接 LibreOffice", answer.value("error", std::string("未知错误")));
    }
  } catch (const DiedWhileStarting&) {
    state_.reset();
    throw;
  } catch (const OfficeLost& e) {
    auto death = died();
    state_.reset();
    if (death) throw *death;
    const std::string reason = e.reason().find("No module named 'uno'") != std::string::npos
                                   ? "缺少 LibreOffice 的 Python 接口，请安装 python3-uno"
                                   : e.reason().empty() ? e.message() : e.reason();
    throw OfficeUnavailable("无法启动 LibreOffice", reason);
  } catch (...) {
    state_.reset();
    throw;
  }
}

LibreOfficeProcess::~LibreOfficeProcess() = default;

void LibreOfficeProcess::send(const nlohmann::json& request) {
  State& s = *state_;
  if (s.lost) throw OfficeLost("LibreOffice 已退出");
  const std::string line = request.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    const ssize_t n = ::send(s.socket.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) s.lose("LibreOffice 连接已断开");
    sent += static_cast<std::size_t>(n);
  }
}

nlohmann::json LibreOfficeProcess::receive(milliseconds limit) {
  State& s = *state_;
  if (s.lost) throw OfficeLost("LibreOffice 已退出");
  const auto deadline = Clock::now() + limit;
  for (;;) {
    const std::size_t end = s.input.find('\n');
    if (end != std::string::npos) {
      const std::string line = s.input.substr(0, end);
      s.input.erase(0, end + 1);
      try {
        return nlohmann::json::parse(line);
      } catch (const nlohmann::json::exception&) {
        s.lose("LibreOffice 的回答无法识别");
      }
    }
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      s.lose("LibreOffice 在 " + std::to_string(limit.count() / 1000) + " 秒内没有响应，已放弃该文档");
    pollfd p{s.socket.get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (ready < 0 && errno != EINTR) s.lose("LibreOffice 连接出错");
    if (ready <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::recv(s.socket.get(), buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) s.lose("LibreOffice 意外退出");
    s.input.append(buffer, static_cast<std::size_t>(n));
  }
}

void convert_in_own_process(const LibreOfficeSetup& setup, const fs::path& source, const fs::path& target) {
  const fs::path soffice = find_soffice(setup.soffice);
  TempFolder folder;
  write_file(folder.path() / "fonts.conf", kLibreOfficeFontsConf);
  const fs::path out = folder.path() / "out";
  // The name LibreOffice gives its output: the source's with the new extension.
  const fs::path written = out / source.filename().replace_extension(".docx");
  Environment env(office_environment(folder.path()));
  std::vector<std::string> args = office_arguments(soffice, folder.path());
  for (const char* a : {"--convert-to", "docx:MS Word 2007 XML", "--outdir"}) args.emplace_back(a);
  args.push_back(out.string());
  args.push_back(source.string());
  Child office = spawn(args, -1, folder.path() / "office.log", /*own_session=*/true, env.get());
  const auto deadline = Clock::now() + setup.answer_limit;
  while (!office.exited() && Clock::now() < deadline) std::this_thread::sleep_for(milliseconds(100));
  const bool timed_out = !office.exited();
  office.end(milliseconds(0));
  std::error_code ec;
  if (timed_out)
    throw trv::Error("LibreOffice 在 " + std::to_string(setup.answer_limit.count()) + " 秒内未完成转换，已放弃该文档");
  if (!fs::is_regular_file(written, ec)) throw trv::Error("LibreOffice 无法打开该文件");
  fs::copy_file(written, target, fs::copy_options::overwrite_existing, ec);
  if (ec) throw trv::Error("无法写入转换后的文档：" + target.u8string(), ec.message());
}

int LibreOfficeProcess::office_pid() const { return state_->office.pid(); }

bool LibreOfficeProcess::office_exited() const { return state_->office.exited(); }

const fs::path& LibreOfficeProcess::folder() const { return state_->folder; }

}  // namespace trv::office

#endif  // _WIN32
