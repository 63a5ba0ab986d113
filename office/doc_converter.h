// Conversion of .doc and .wps files to a temporary .docx through Microsoft Word or WPS Office.
// The user's file is opened read-only and never changed or removed.
#pragma once

#include <filesystem>

#include "office/office_errors.h"
#include "office/office_platform.h"

namespace trv::office {

// A .docx path (extension compared without case) is returned unchanged. A .doc or .wps file is
// converted to "{base}_converted_{pid}.docx" in the temporary folder, whose path is returned
// and which the caller owns and removes with cleanup_temp_file. Throws ConversionError; after a
// failure no temporary file is left behind. Writes "[格式转换]" lines to the diagnostics.
std::filesystem::path convert_to_docx(const std::filesystem::path& input);
std::filesystem::path convert_to_docx(const std::filesystem::path& input, const OfficePlatform& platform);

// Removes `temp_path` when it exists and is not the user's file; a failure is ignored.
void cleanup_temp_file(const std::filesystem::path& temp_path, const std::filesystem::path& user_path) noexcept;

}  // namespace trv::office
