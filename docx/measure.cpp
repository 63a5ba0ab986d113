#include "docx/measure.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace trv::docx {

namespace {

struct Suffix {
  std::string_view name;
  double points;  // points in one of it
};

// A pica (pc, also written pi) is 12 points; an inch is 72.
constexpr Suffix kSuffixes[] = {
    {"pt", 1.0}, {"in", 72.0}, {"cm", 72.0 / 2.54}, {"mm", 7.2 / 2.54}, {"pc", 12.0}, {"pi", 12.0},
};

double units_per_point(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::twips: return 20.0;
    case LengthUnit::half_points: return 2.0;
    case LengthUnit::emu: return 12700.0;
  }
  return 1.0;
}

// The schema's form: an optional minus, digits, an optional fraction.
bool is_plain_decimal(std::string_view s) {
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  const auto dot = s.find('.');
  const std::string_view whole = s.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  if (whole.empty() || (dot != std::string_view::npos && fraction.empty())) return false;
  for (std::string_view part : {whole, fraction})
    for (char c : part)
      if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::optional<long long> universal_measure(std::string_view text, LengthUnit unit) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (text.size() < 3) return std::nullopt;
  const std::string_view suffix = text.substr(text.size() - 2);
  const std::string_view number = text.substr(0, text.size() - 2);
  for (const Suffix& s : kSuffixes) {
    if (suffix != s.name) continue;
    if (!is_plain_decimal(number)) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    const double converted = value * s.points * units_per_point(unit);
    // Beyond 2^53 a double no longer holds whole numbers; no real length comes near.
    if (!std::isfinite(converted) || std::fabs(converted) > 9007199254740992.0) return std::nullopt;
    return std::llround(converted);
  }
  return std::nullopt;
}

}  // namespace trv::docx
