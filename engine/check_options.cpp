/*
 * Turns the text labels of a CheckConfig into the enum and numeric choices of CheckOptions.
 * parse_check_options reads an option only when its check id is in the enabled set. Each enum
 * option is looked up by parse_label in a fixed table of label/value pairs, while line spacing
 * goes through parse_line_spacing, which accepts either a multiple or a number of points. Role and
 * layout rules are parsed on every call.
 */
#include "engine/check_options.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string_view>
#include <utility>

#include "docx/error.h"
#include "engine/option_labels.h"

namespace trv {

namespace {

// Compares bytes, so the UTF-8 suffix "磅" is matched as its byte sequence and no character
// decoding is needed.
bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A decimal number with nothing around it but blanks; absent for anything else, infinities
// and not-a-number included.
std::optional<double> parse_points(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  // std::from_chars rejects a leading '+', so one plus sign is dropped here. "++3" still fails,
  // and "+" alone becomes empty and is rejected below.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  // The fixed format stops at an exponent, so "3e1" parses only "3". The end-pointer test below
  // then rejects it. A leading minus is accepted, so "-5" gives -5.
  const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
  // from_chars can still produce infinity or NaN from text such as "inf" or "nan", which the
  // isfinite test turns away.
  if (s.empty() || error != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// A label ending in 磅 is a height in points; otherwise one of the four multiples the window
// offers.
LineSpacingTarget parse_line_spacing(const std::string& label) {
  static constexpr std::string_view kPoints = "磅";
  LineSpacingTarget target;
  if (ends_with(label, kPoints)) {
    // The number is whatever precedes the suffix, and parse_points trims blanks, so "30 磅" reads
    // as 30.
    const auto points = parse_points(std::string_view(label.data(), label.size() - kPoints.size()));
    if (!points)
      throw Error("行距要求“" + label + "”无法识别：“磅”前应为数字（例如 30磅），请在行距设置中重新填写");
    target.fixed = true;
    // The stored height keeps its fraction, and only the description is rounded. For example, 30.4
    // stays 30.4 and is shown as 30.
    target.value = *points;
    // The nearest whole point, ties to even (28.5 reads 28); adding 0.0 turns -0 into 0.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", std::nearbyint(*points) + 0.0);
    target.description = T("固定值" + std::string(whole) + "磅");
    return target;
  }
  // A multiple must match the whole label exactly, with no trimming, so " 单倍" with a leading blank
  // is rejected.
  static const std::array<std::pair<const char*, double>, 4> kMultiples = {
      {{"单倍", 1.0}, {"1.15倍", 1.15}, {"1.5倍", 1.5}, {"2倍", 2.0}}};
  for (const auto& [text, value] : kMultiples)
    if (label == text) {
      target.value = value;
      // The description is the label itself, unlike a fixed height, which gets a rounded
      // description.
      target.description = T(label);
      return target;
    }
  throw Error("行距要求“" + label + "”无法识别，可选：单倍、1.15倍、1.5倍、2倍或“数字+磅”（例如 30磅）；请在行距设置中重新选择");
}

}  // namespace

CheckOptions parse_check_options(const CheckConfig& config) {
  // The tables are static locals, built on the first call and shared by later calls.
  static const std::array<std::pair<const char*, PaperSize>, 7> kPaperSizes = {{{"A3", PaperSize::a3},
                                                                              {"A4", PaperSize::a4},
                                                                              {"A5", PaperSize::a5},
                                                                              {"B4", PaperSize::b4},
                                                                              {"B5", PaperSize::b5},
                                                                              {"Letter", PaperSize::letter},
                                                                              {"Legal", PaperSize::legal}}};
  static const std::array<std::pair<const char*, PaperOrientation>, 2> kOrientations = {
      {{"仅允许竖向", PaperOrientation::portrait_only}, {"允许存在横向", PaperOrientation::landscape_allowed}}};
  static const std::array<std::pair<const char*, TextColor>, 2> kColors = {
      {{"黑色", TextColor::black_only}, {"允许其他颜色", TextColor::any}}};
  static const std::array<std::pair<const char*, BlankPages>, 2> kBlank = {
      {{"不允许", BlankPages::forbidden}, {"允许", BlankPages::allowed}}};
  static const std::array<std::pair<const char*, Punctuation>, 2> kPunctuation = {
      {{"中文标点", Punctuation::chinese_only}, {"允许其他", Punctuation::any}}};

  const auto enabled = [&](int check_id) { return config.enabled_checks.count(check_id) != 0; };
  CheckOptions options;
  // Options are parsed in this order, so when several enabled options hold bad labels, the first
  // one in this order is the one that throws.
  if (enabled(2)) options.paper_size = parse_label("纸张大小", config.paper_size, kPaperSizes);
  if (enabled(3)) options.paper_orientation = parse_label("纸张方向", config.paper_orientation, kOrientations);
  if (enabled(4)) options.text_color = parse_label("文字颜色", config.text_color, kColors);
  if (enabled(5)) options.blank_pages = parse_label("空白页", config.blank_page, kBlank);
  if (enabled(9)) options.punctuation = parse_label("标点符号", config.punctuation, kPunctuation);
  if (enabled(12)) options.line_spacing = parse_line_spacing(config.line_spacing);
  // Role and layout rules do not depend on the enabled set.
  options.roles = parse_role_rules(config);
  options.layout = parse_layout_rules(config);
  return options;
}

}  // namespace trv
