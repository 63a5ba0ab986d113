// The settings file: the user's default configuration, ~/.trelvane/default_config.json.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/check_model.h"

namespace trv {

// The folder ".trelvane" in the user's home folder (the user profile folder on Windows).
std::filesystem::path config_dir();
// "default_config.json" in config_dir().
std::filesystem::path default_config_file();

// Creates config_dir() with any missing parents. Throws trv::Error.
void ensure_config_dir();

// The file's exact text for a record: two-space indent, members in table order, Chinese
// unescaped, fractional numbers with at least one decimal, no line break after "}".
std::string config_to_json(const CheckConfig& config);

// Writes the record to `path` (default_config_file() when absent; config_dir() or the given
// path's folder is created first). The file is replaced atomically: a failure never leaves a
// truncated file behind. Throws trv::Error.
void save_config(const CheckConfig& config, const std::optional<std::filesystem::path>& path = std::nullopt);

// Reads a record from `path` (default_config_file() when absent). Never fails: a missing or
// broken file gives the defaults for every field. Unknown members are ignored; a member of
// the wrong JSON type (a string for a number, a list holding a non-number) leaves its own
// field at the default and the other members are still taken.
CheckConfig load_config(const std::optional<std::filesystem::path>& path = std::nullopt);

// What loading the user's settings file found.
struct LoadedConfig {
  CheckConfig config;
  // For the status line, said once: an unreadable file was moved aside (or could not be)
  // and the defaults are in use. Empty when the file was read or there was none.
  std::string notice;
  // Where the unreadable file went.
  std::optional<std::filesystem::path> set_aside;
};

// load_config for the window: a file that exists but cannot be read (or parsed, or whose top
// level is not an object) is first moved aside, beside itself, as
// "{name}.broken-{YYYYMMDD_HHMMSS}" ("(2)", "(3)" … added when that is taken), so that the
// next "保存当前配置" cannot overwrite what the user had. Never fails.
LoadedConfig load_config_keeping_broken(const std::optional<std::filesystem::path>& path = std::nullopt);

// Like load_config, but a file that cannot be read or parsed, whose top level is not an
// object or whose enabled_checks is not a list throws trv::Error with the reason (for the
// command line, where a silent fallback would hide a mistake).
CheckConfig load_config_strict(const std::filesystem::path& path);

}  // namespace trv
