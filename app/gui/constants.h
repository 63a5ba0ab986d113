// The window's constants: choice lists of the parameter widgets and the colour palette.
#pragma once

#include <string>
#include <vector>

namespace trv::gui {

extern const std::vector<std::string> CHINESE_FONTS;
extern const std::vector<std::string> ENGLISH_FONTS;
// One "{name}({points}pt)" per row of FONT_SIZE_MAP, in its order; whole points have no ".0".
extern const std::vector<std::string> FONT_SIZE_OPTIONS;
extern const std::vector<std::string> PAPER_SIZE_OPTIONS;
extern const std::vector<std::string> LINE_SPACING_OPTIONS;

inline constexpr const char* COLOR_BG = "#EBF3FB";
inline constexpr const char* COLOR_CARD = "#FFFFFF";
inline constexpr const char* COLOR_BORDER = "#C8D8E8";
inline constexpr const char* COLOR_TITLE = "#1A365D";
inline constexpr const char* COLOR_TEXT = "#2D3748";
inline constexpr const char* COLOR_HINT = "#718096";
inline constexpr const char* COLOR_PRIMARY = "#1677D9";
inline constexpr const char* COLOR_PRIMARY_HOVER = "#0D5BBF";
inline constexpr const char* COLOR_PRIMARY_LIGHT = "#E6F0FF";
inline constexpr const char* COLOR_WARNING = "#D32F2F";
inline constexpr const char* COLOR_WARNING_HOVER = "#B71C1C";
inline constexpr const char* COLOR_PROGRESS = "#27AE60";

inline constexpr const char* APP_TITLE = "Trelvane - 墨衡 v2.5.6";
inline constexpr const char* APP_VERSION = "v2.5.6";

}  // namespace trv::gui
