/*
 * Applies the corrected copy's page set-up fixes to a parsed document in memory. Margins and A4
 * paper size are fixed per section, and each header or footer part is reduced once, to nothing or
 * to a page number. Each fix runs only when its check number is enabled, and it is counted into
 * the FixRecord under a kind label and that number. Sizes are compared in EMU within tolerances
 * and written back in twips.
 */
#include "output/fix_sections.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <set>

#include "docx/error.h"
#include "engine/checker.h"
#include "engine/text_helpers.h"
#include "output/wml_edit.h"

namespace trv {

using docx::Element;

namespace {

// 21 cm by 29.7 cm at 360000 EMU per cm. The paper tolerance is 0.2 cm and the margin tolerance
// 0.1 mm.
constexpr long long kA4Width = 7560000, kA4Height = 10692000, kPaperTolerance = 72000;  // EMU
constexpr long long kMarginTolerance = 3600;                                             // EMU

void note(FixRecord& record, const char* kind, int check) {
  ++record.by_kind[kind];
  ++record.by_check[check];
}

bool fix_margins(Element section, const CheckConfig& config) {
  const Element margins = section.child("pgMar");
  const std::pair<const char*, double> sides[] = {
      {"top", config.margin_top}, {"bottom", config.margin_bottom}, {"left", config.margin_left}, {"right", config.margin_right}};
  bool fixed = false;
  for (const auto& [side, cm] : sides) {
    const auto actual = twips_attr(margins, side);
    // A side the section does not set is left alone, and one within tolerance of the setting is
    // kept. Any other side is written in twips: 2.5 cm gives llround(1417.3) = 1417.
    if (!actual || std::llabs(twips_to_emu(*actual) - cm_to_emu(cm)) <= kMarginTolerance) continue;
    wml::set_w_attr(margins, side, std::to_string(std::llround(cm * 1440.0 / 2.54)));
    fixed = true;
  }
  return fixed;
}

bool fix_paper(Element section) {
  const Element size = section.child("pgSz");
  const auto w = twips_attr(size, "w"), h = twips_attr(size, "h");
  // Sections without both sizes are never changed, nor are landscape sections, whether marked by
  // orientation or by a width above the height.
  if (!w || !h || *w > *h || size.attr("orient").value_or("") == "landscape") return false;
  // 11906 twips is 7560310 EMU, within tolerance of kA4Width. A US Letter width of 12240 twips
  // (7772400 EMU) is off by 212400 and is rewritten.
  if (std::llabs(twips_to_emu(*w) - kA4Width) <= kPaperTolerance &&
      std::llabs(twips_to_emu(*h) - kA4Height) <= kPaperTolerance)
    return false;
  wml::set_w_attr(size, "w", "11906");
  wml::set_w_attr(size, "h", "16838");
  return true;
}

bool has_page_field(Element part) {
  bool found = false;
  part.walk([&](Element e) {
    if (found) return false;
    // Any complex field counts without its instruction being read. A simple field counts when its
    // upper-cased instruction contains PAGE anywhere.
    if (e.is("fldChar")) found = true;
    if (e.is("fldSimple")) {
      std::string instr = e.attr("instr").value_or("");
      std::transform(instr.begin(), instr.end(), instr.begin(), [](unsigned char c) { return std::toupper(c); });
      found = instr.find("PAGE") != std::string::npos;
    }
    return true;
  });
  return found;
}

bool holds_anything(Element part) {
  bool found = false;
  part.walk([&](Element e) {
    // A field or picture ends the walk at once. Otherwise the part holds something if it has a
    // paragraph with non-blank text, a table or a content control.
    if (e.is("fldChar") || e.is("fldSimple") || e.is("drawing") || e.is("pict") || e.is("object")) found = true;
    return !found;
  });
  if (found) return true;
  for (Element p : docx::paragraphs_of(part))
    if (!is_blank(docx::paragraph_text(p))) return true;
  return part.descendant("tbl") || part.descendant("sdt");
}

// The part's content replaced by one paragraph: empty, or a page number at `jc`.
void replace_content(Element part, bool page_number, const char* jc) {
  for (xmlNode* c = part.node()->children; c;) {
    xmlNode* next = c->next;
    // Only element children are removed; text or comment nodes directly under the part stay.
    if (c->type == XML_ELEMENT_NODE) wml::remove(c);
    c = next;
  }
  Element p = wml::append_child(part, wml::make_w(part, "p"));
  if (!page_number) return;
  Element ppr = wml::append_child(p, wml::make_w(p, "pPr"));
  wml::set_w_attr(wml::append_child(ppr, wml::make_w(ppr, "jc")), "val", jc);
  Element field = wml::append_child(p, wml::make_w(p, "fldSimple"));
  wml::set_w_attr(field, "instr", " PAGE ");
  Element run = wml::append_child(field, wml::make_w(field, "r"));
  // The field carries "1" as its shown result.
  wml::append_child(run, wml::make_t(run, T("1")));
}

const char* page_jc(PagePlace place) {
  switch (place) {
    case PagePlace::bottom_right:
    case PagePlace::top_right: return "right";
    case PagePlace::bottom_left:
    case PagePlace::top_left: return "left";
    // The centre places and any fall through to centre.
    default: return "center";
  }
}

// Each header and footer part once, whichever section references it.
bool fix_headers_footers(docx::Document& doc, const CheckOptions& options, FixRecord& record) {
  const LayoutRules& rules = options.layout;
  if (rules.header_footer == HeaderFooterRule::any) return false;
  const bool numbers_allowed = rules.page_number != PageNumberRule::forbidden;
  bool main_changed = false;
  // done holds the parts already seen, so a part shared by several sections is handled and counted
  // once.
  std::set<xmlNode*> done;
  for (Element section : doc.sections()) {
    for (const char* kind : {"headerReference", "footerReference"}) {
      for (Element ref : section.children(kind)) {
        const auto id = ref.attr("id", docx::kR);
        if (!id) continue;
        Element part;
        try {
          part = doc.header_footer(*id);
        } catch (const Error&) {
          continue;  // an unreadable part stays a finding
        }
        // A part with nothing in it is skipped, so it is not counted as a fix.
        if (!part || !done.insert(part.node()).second || !holds_anything(part)) continue;
        const bool keep_number = numbers_allowed && has_page_field(part);
        const bool footer = std::string_view(kind) == "footerReference";
        // A part that is already only the page number is what the rules allow.
        if (keep_number && docx::paragraphs_of(part).size() == 1 && !part.descendant("drawing") &&
            !part.descendant("tbl")) {
          const Text text = docx::paragraph_text(docx::paragraphs_of(part).front());
          // Digits and spaces alone, such as "12", are kept as they are; a single paragraph "Page
          // 1" is rewritten.
          if (std::all_of(text.begin(), text.end(), [](char32_t c) { return (c >= U'0' && c <= U'9') || c == U' '; }))
            continue;
        }
        const PagePlace place = rules.page_number_place;
        // A footer keeps the number only for a bottom place, a header only for a top place, and
        // either for any. A footer with place top_right, for example, is emptied.
        const bool place_on_this_side =
            place == PagePlace::any || (footer == (place == PagePlace::bottom_center || place == PagePlace::bottom_right ||
                                                   place == PagePlace::bottom_left));
        replace_content(part, keep_number && place_on_this_side, page_jc(place));
        doc.mark_changed(part);
        note(record, "页眉页脚", 16);
      }
    }
    // A different first page serves only a cover without the number the other pages carry.
    if (rules.header_footer == HeaderFooterRule::none && !numbers_allowed) {
      if (Element title = section.child("titlePg")) {
        const auto v = title.val();
        // An absent val means the flag is on, so a titlePg without val is removed too.
        if (!v || *v == "1" || *v == "true" || *v == "on") {
          wml::remove(title.node());
          note(record, "页眉页脚", 16);
          main_changed = true;
        }
      }
    }
  }
  // True only when a titlePg was removed, since sections live in the main part. Header and footer
  // edits are reported through doc.mark_changed instead.
  return main_changed;
}

}  // namespace

bool fix_page_setup(docx::Document& doc, const CheckConfig& config, const CheckOptions& options, FixRecord& record) {
  bool changed = false;
  for (Element section : doc.sections()) {
    if (config.enabled_checks.count(11) && fix_margins(section, config)) {
      note(record, "页边距", 11);
      changed = true;
    }
    // Paper is fixed only when the options ask for A4.
    if (config.enabled_checks.count(2) && options.paper_size == PaperSize::a4 && fix_paper(section)) {
      note(record, "纸张尺寸", 2);
      changed = true;
    }
  }
  if (config.enabled_checks.count(16) && fix_headers_footers(doc, options, record)) changed = true;
  return changed;
}

}  // namespace trv
