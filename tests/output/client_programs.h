// Running the real clients (LibreOffice, python-docx, Chromium) from tests: programs are
// started directly with their arguments, never through a shell, so file names with blanks,
// quotes or Chinese characters reach them unchanged.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/docx_builder.h"

extern char** environ;

namespace trv::testing {

// The first executable of these names on PATH (or given as absolute paths).
inline std::optional<std::filesystem::path> find_program(const std::vector<std::string>& names) {
  const char* path_env = std::getenv("PATH");
  const std::string path = path_env ? path_env : "/usr/bin:/bin";
  for (const auto& name : names) {
    if (!name.empty() && name[0] == '/') {
      if (::access(name.c_str(), X_OK) == 0) return std::filesystem::path(name);
      continue;
    }
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t end = path.find(':', start);
      if (end == std::string::npos) end = path.size();
      const std::filesystem::path candidate = std::filesystem::path(path.substr(start, end - start)) / name;
      if (end > start && ::access(candidate.c_str(), X_OK) == 0) return candidate;
      start = end + 1;
    }
  }
  return std::nullopt;
}

struct ProgramResult {
  int exit_code = -1;  // -1 when it could not be started or did not exit normally
  std::string output;  // standard output and error together
};

// Runs `argv` (argv[0] a path) with standard input empty, standard output and error
// collected in `log` (a file the caller's temporary folder owns), and waits for it.
inline ProgramResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& log) {
  ProgramResult result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return result;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  result.output = read_file(log);
  return result;
}

// Debian's python3 with python-docx; the interpreter is run isolated (-I) so that no folder
// named "docx" in the working directory can stand in for the library.
inline std::optional<std::filesystem::path> python_with_docx(const std::filesystem::path& scratch) {
  for (const char* candidate : {"/usr/bin/python3", "python3"}) {
    auto python = find_program({candidate});
    if (!python) continue;
    if (run_program({python->string(), "-I", "-c", "import docx"}, scratch / "python-probe.log").exit_code == 0)
      return python;
  }
  return std::nullopt;
}

// The folder of the client helper scripts in the source tree.
inline std::filesystem::path client_scripts_dir() { return std::filesystem::path(TRV_SOURCE_DIR) / "tests" / "clients"; }

}  // namespace trv::testing
