// The texts the role table's cells show for the settings' values and back: sizes as their
// traditional names ("四号/小四"), alignments joined by "/", indents as numbers. Every value the
// settings file can hold reads back from its text exactly.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trv::gui {

// "三号" for a size that is exactly one of the named sizes, else the number ("13.3"); several
// joined by "/". Empty for none.
std::string sizes_text(const std::vector<double>& sizes);
// The sizes of a cell: names (三号, 小四, 4号) or numbers, with or without "磅"/"pt", separated
// by "/", "、", "或" or blanks. Empty for an empty cell; std::nullopt when a piece is neither.
std::optional<std::vector<double>> parse_sizes_text(std::string_view text);

std::string alignments_text(const std::vector<std::string>& alignments);
// Pieces separated by "/", "、", "或" or blanks, as written (the checks refuse an unknown one
// by name when the run starts).
std::vector<std::string> parse_alignments_text(std::string_view text);

// Characters as a number without trailing zeros ("2", "1.5"); empty for none.
std::string indent_text(const std::optional<double>& characters);
// Empty cell: none; std::nullopt-in-optional when the text is not a number (the caller names it).
std::optional<std::optional<double>> parse_indent_text(std::string_view text);

}  // namespace trv::gui
