// The system's own failure texts (libzip's, the C library's) in the user's language: each
// known text gets a Chinese sentence, the system's text kept after it in brackets for support.
#pragma once

#include <string>

namespace trv {

// `text` with each known system text X replaced by "{中文}（X）", e.g. "…：Not a zip archive"
// becomes "…：不是 ZIP 压缩包，文件可能已损坏或不是 Word 文档（Not a zip archive）". Unknown texts
// and texts already explained stay as they are.
std::string explain_system_texts(const std::string& text);

}  // namespace trv
