// Named settings ("方案"): several settings files side by side in the settings folder's
// "profiles" folder, one per name, so that a bid team keeps one per tender and shares it as a
// file. A profile is a settings file like default_config.json, in the same text.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/config.h"

namespace trv {

// config_dir()/profiles.
std::filesystem::path profiles_dir();

// The names of the saved profiles, sorted; empty when there are none (or no folder).
std::vector<std::string> list_profiles();

// Throws trv::Error when `name` cannot be a profile's name: empty, longer than 64 characters,
// holding a character a file name cannot hold (\ / : * ? " < > |, control characters), or
// starting with a dot.
void validate_profile_name(const std::string& name);

// The file of profile `name` (whether or not it exists). Throws as validate_profile_name.
std::filesystem::path profile_file(const std::string& name);

// Reads profile `name` strictly (load_config_strict). A profile that does not exist throws
// trv::Error naming the profiles there are.
CheckConfig load_profile(const std::string& name);

// For the window: a profile that exists but cannot be read is moved aside as
// "{name}.json.broken-{time}" and the defaults come back with a notice, as for the settings file.
LoadedConfig load_profile_keeping_broken(const std::string& name);

// Saves `config` as profile `name`, replacing that profile's earlier settings (the user chose
// the name). Whole or not at all.
void save_profile(const std::string& name, const CheckConfig& config);

// Writes profile `name` to `target` for sharing. Never replaces a file: an existing `target`
// throws trv::Error asking for another name.
void export_profile(const std::string& name, const std::filesystem::path& target);

// Reads a shared profile file strictly and saves it as a profile named after the file (its name
// without ".json"), or `name` when given; a name already taken gets "(2)", "(3)" … so that no
// profile is replaced. Returns the name it was saved under.
std::string import_profile(const std::filesystem::path& source, const std::optional<std::string>& name = std::nullopt);

}  // namespace trv
