// Checks 2, 3 and 11: the page set-up of every section (w:sectPr/w:pgSz and w:pgMar), each
// finding on the page where its section begins. Lengths
// are compared in EMU; a value that a section does not set (or sets unreadably) is not examined.
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

constexpr long long kA4Width = 7560000;     // 21 cm
constexpr long long kA4Height = 10692000;   // 29.7 cm
constexpr long long kPaperTolerance = 72000;  // 0.2 cm
constexpr long long kMarginTolerance = 3600;  // 0.01 cm

std::optional<long long> length_emu(docx::Element e, const char* name) {
  const auto twips = twips_attr(e, name);
  if (!twips) return std::nullopt;
  return twips_to_emu(*twips);
}

std::string section_name(std::size_t index) { return "第" + std::to_string(index + 1) + "节"; }

std::string cm_text(long long emu) { return format_shortest(emu_to_cm(emu)); }

}  // namespace

void check_paper_size(CheckContext& ctx) {
  if (ctx.options().paper_size != PaperSize::a4) return;
  const auto& sections = ctx.document().sections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const int page = ctx.section_start_page(static_cast<int>(i));
    const docx::Element size = sections[i].child("pgSz");
    const auto width = length_emu(size, "w");
    const auto height = length_emu(size, "h");
    if (!width || !height) continue;
    // The orientation plays no part: a landscape A4 page is not 21 cm wide.
    if (std::llabs(*width - kA4Width) > kPaperTolerance || std::llabs(*height - kA4Height) > kPaperTolerance)
      ctx.add(2, page, {},
           T(section_name(i) + "纸张尺寸为 " + cm_text(*width) + "×" + cm_text(*height) + "cm，非A4(21×29.7cm)"));
  }
}

void check_paper_orientation(CheckContext& ctx) {
  if (ctx.options().paper_orientation != PaperOrientation::portrait_only) return;
  const auto& sections = ctx.document().sections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const docx::Element size = sections[i].child("pgSz");
    bool landscape = size.attr("orient").value_or("") == "landscape";
    if (!landscape) {
      const auto width = twips_attr(size, "w");
      const auto height = twips_attr(size, "h");
      landscape = width && height && *width > *height;
    }
    if (!landscape) continue;
    const int page = ctx.section_start_page(static_cast<int>(i));
    ctx.add(3, page, {},
         T(section_name(i) + "（约第" + std::to_string(page) + "页起）为横向页面，暗标要求所有页面竖排"));
  }
}

void check_margins(CheckContext& ctx) {
  struct Side {
    const char* attribute;
    const char* name;
    double target_cm;
    const char* member;
  };
  const Side sides[] = {
      {"top", "上", ctx.config().margin_top, "margin_top"},
      {"bottom", "下", ctx.config().margin_bottom, "margin_bottom"},
      {"left", "左", ctx.config().margin_left, "margin_left"},
      {"right", "右", ctx.config().margin_right, "margin_right"},
  };
  // A target the settings file held as a whole number is printed as it was written.
  auto target_text = [&](const Side& side) {
    const double v = side.target_cm;
    if (ctx.config().whole_number_members.count(side.member) && std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15)
      return std::to_string(static_cast<long long>(v));
    return format_shortest(v);
  };
  const auto& sections = ctx.document().sections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const int page = ctx.section_start_page(static_cast<int>(i));
    const docx::Element margins = sections[i].child("pgMar");
    for (const Side& side : sides) {
      const auto actual = length_emu(margins, side.attribute);
      if (!actual) continue;
      if (std::llabs(*actual - cm_to_emu(side.target_cm)) <= kMarginTolerance) continue;
      ctx.add(11, page, {},
           T(section_name(i) + side.name + "边距为" + cm_text(*actual) + "cm，要求" +
             target_text(side) + "cm"));
    }
  }
}

}  // namespace trv
