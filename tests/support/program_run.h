// Runs one of the built programs as a user's shell would, with its standard output, standard
// error and exit code kept for the test.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/docx_builder.h"

namespace trv::testing {

struct ProgramRun {
  int exit_code;
  std::string out;  // standard output
  std::string err;  // standard error
};

// A shell word holding `s` as it is.
inline std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs `program` of the build folder with `args` (quoted by the caller); `environment` holds
// assignments put before the program ("HOME='/tmp/x' ").
inline ProgramRun run_built_program(const std::string& build_folder, const std::string& program, const std::string& args,
                                    const std::string& environment = {}) {
  TempDir errors;
  const std::filesystem::path err = errors / "stderr.txt";
  const std::string command = environment + shell_quote(build_folder + "/" + program) + " " + args + " 2>" +
                              shell_quote(err.string());
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, read_file(err)};
}

}  // namespace trv::testing
