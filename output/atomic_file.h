// Whole-or-nothing file writing: the target either keeps its old content or gets the new
// content complete, never a truncated mix, whatever fails on the way.
#pragma once

#include <filesystem>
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

}  // namespace trv
