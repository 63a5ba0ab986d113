// What a check run tests before its first document, so that a run that cannot help the user
// says so at once: the window asks or refuses, the batch checker prints the line. Shared by
// both, so that they say the same.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/check_model.h"

namespace trv {

// True when the sensitive-word check is on and the list holds no word (blank entries count as
// none): the check would have nothing to look for.
bool sensitive_words_missing(const CheckConfig& config);

// The question the window asks and the line the batch checker prints in that case.
extern const char* const kNoSensitiveWordsQuestion;
extern const char* const kNoSensitiveWordsLine;

// Why the reports of `files` could not be written where the run would put them (see
// report_folder_for), tested by writing and removing a temporary file of our own there;
// std::nullopt when every such folder takes a file. The text says what to do: choose another
// output folder. Nothing the user made is touched.
std::optional<std::string> unwritable_report_folder(const std::vector<std::filesystem::path>& files,
                                                    const std::string& output_dir);

}  // namespace trv
