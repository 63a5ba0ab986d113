// Check 16: by default an anonymous bid has no header, no footer and no page number. Every
// header or footer part that a section references itself is examined for text and for fields;
// a section that only continues the previous section's part is not examined again. A tender
// may instead allow page numbers (the number and its decoration, 第 1 页 / - 1 -, are then no
// content), require them, at a place, or allow any header and footer; and it may forbid page
// numbers in the table of contents.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "docx/error.h"
#include "engine/checker.h"
#include "engine/checks.h"
#include "engine/text_helpers.h"

namespace trv {

namespace {

struct HeaderFooterKind {
  const char* reference;  // w:headerReference or w:footerReference
  const char* type;       // w:type of the reference
  const char* name;       // as the messages name it
};

// The order in which each section is examined.
constexpr HeaderFooterKind kKinds[] = {
    {"headerReference", "default", "页眉"}, {"headerReference", "first", "首页页眉"},
    {"headerReference", "even", "偶数页页眉"}, {"footerReference", "default", "页脚"},
    {"footerReference", "first", "首页页脚"}, {"footerReference", "even", "偶数页页脚"},
};

constexpr std::size_t kContentLength = 30;

// The section's own reference of this kind; empty when the section continues the previous
// section's part. A reference without w:type is the default one, as Word reads it.
docx::Element own_reference(docx::Element section, const HeaderFooterKind& kind) {
  docx::Element found;
  section.for_each_child([&](docx::Element ref) {
    if (!found && ref.is(kind.reference) && ref.attr("type").value_or("default") == kind.type) found = ref;
  });
  return found;
}

// Any complex field counts, whatever its instruction; a simple field counts when its
// instruction names a page number (PAGE, NUMPAGES, SECTIONPAGES).
bool has_page_number_field(docx::Element part) {
  if (part.descendant("fldChar")) return true;
  bool found = false;
  part.walk([&](docx::Element e) {
    if (found) return false;
    if (e.is("fldSimple")) {
      std::string instr = e.attr("instr").value_or("");
      std::transform(instr.begin(), instr.end(), instr.begin(),
                     [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      if (instr.find("PAGE") != std::string::npos) found = true;
    }
    return true;
  });
  return found;
}

// Title page on: the element without w:val or with a true value; off: absent or a false
// value. Anything else cannot be read and yields no answer.
std::optional<bool> title_page_setting(docx::Element section) {
  docx::Element title_pg = section.child("titlePg");
  if (!title_pg) return false;
  const auto val = title_pg.val();
  if (!val) return true;
  if (*val == "true" || *val == "1" || *val == "on") return true;
  if (*val == "false" || *val == "0" || *val == "off") return false;
  return std::nullopt;
}

// The text of a part outside its fields (instructions and results alike), with the
// decoration that surrounds page numbers taken away: what is left is content.
Text text_outside_fields(docx::Element part) {
  Text out;
  int depth = 0;
  part.walk([&](docx::Element e) {
    if (e.is("fldSimple")) return false;
    if (e.is("fldChar")) {
      const std::string type = e.attr("fldCharType").value_or("");
      if (type == "begin") ++depth;
      else if (type == "end" && depth > 0) --depth;
      return false;
    }
    if (e.is("r")) {
      if (depth == 0) docx::append_run_text(out, e);
      // The run's own fldChar must still be seen: descend.
      return true;
    }
    return true;
  });
  static const Text kDecoration = T("0123456789 \t\u3000-—－–_/·.第页共()（）[]【】PpAaGgEeOoFf");
  Text left;
  for (char32_t c : out)
    if (kDecoration.find(c) == Text::npos && c != U'\t' && c != U'\n') left.push_back(c);
  return left;
}

bool is_page_instruction(std::string instr) {
  std::transform(instr.begin(), instr.end(), instr.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return instr.find("PAGE") != std::string::npos;
}

// The paragraph of the part that holds its page-number field (a complex field whose
// instruction names PAGE, or a simple one); empty handle when the part has none.
docx::Element page_number_paragraph(docx::Element part) {
  for (docx::Element p : docx::paragraphs_of(part)) {
    bool found = false;
    std::string instruction;
    p.walk([&](docx::Element e) {
      if (found) return false;
      if (e.is("fldSimple") && is_page_instruction(e.attr("instr").value_or(""))) found = true;
      if (e.is("instrText")) instruction += e.text_content();
      return true;
    });
    if (found || is_page_instruction(instruction)) return p;
  }
  return {};
}

PagePlace place_of(docx::Element paragraph, bool footer, const docx::Document& doc) {
  std::string jc = paragraph.child("pPr").child("jc").val().value_or("");
  if (jc.empty())
    if (auto id = paragraph.child("pPr").child("pStyle").val())
      jc = doc.style(*id).child("pPr").child("jc").val().value_or("");
  const unsigned bit = alignment_bit(jc);
  if (bit == kAlignCenter) return footer ? PagePlace::bottom_center : PagePlace::top_center;
  if (bit == kAlignRight) return footer ? PagePlace::bottom_right : PagePlace::top_right;
  return footer ? PagePlace::bottom_left : PagePlace::top_left;
}

// Required page numbers: every section shows one on its pages, in its own default header or
// footer or in the one it continues, and at the required place.
void check_required_page_numbers(CheckContext& ctx) {
  const LayoutRules& rules = ctx.options().layout;
  const auto& sections = ctx.document().sections();
  docx::Element header, footer;  // the default parts in force, carried from section to section
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string section_name = "第" + std::to_string(i + 1) + "节";
    const int page = ctx.section_start_page(static_cast<int>(i));
    for (const HeaderFooterKind& kind : kKinds) {
      if (std::string(kind.type) != "default") continue;
      docx::Element ref = own_reference(sections[i], kind);
      if (!ref) continue;
      docx::Element part;
      try {
        if (const auto rel_id = ref.attr("id", docx::kR)) part = ctx.document().header_footer(*rel_id);
      } catch (const Error&) {
      }
      (std::string(kind.reference) == "footerReference" ? footer : header) = part;
    }
    docx::Element where;
    bool in_footer = true;
    if (footer) where = page_number_paragraph(footer);
    if (!where && header) {
      where = page_number_paragraph(header);
      in_footer = false;
    }
    const std::string required =
        rules.page_number_place == PagePlace::any ? "" : std::string("，要求位于") + page_place_name(rules.page_number_place);
    if (!where) {
      ctx.add(16, page, {}, T(section_name + "未设置页码" + (required.empty() ? "，要求设置页码" : required)));
      continue;
    }
    const PagePlace place = place_of(where, in_footer, ctx.document());
    if (rules.page_number_place != PagePlace::any && place != rules.page_number_place)
      ctx.add(16, page, {}, T(section_name + "页码位于" + page_place_name(place) + required));
  }
}

// A table of contents that must not show page numbers: its lines end in a page number after a
// tab or leader dots, or hold a PAGEREF field. One finding, at the first such line.
void check_toc_page_numbers(CheckContext& ctx) {
  const auto& paragraphs = ctx.document().paragraphs();
  const auto& texts = ctx.document().paragraph_texts();
  int first = -1, lines = 0;
  for (std::size_t i = 0; i < paragraphs.size(); ++i) {
    if (ctx.detected_role(static_cast<int>(i)) != Role::toc) continue;
    const Text& text = texts[i];
    std::size_t end = text.size();
    while (end > 0 && (text[end - 1] == U' ' || text[end - 1] == U'\u3000')) --end;
    std::size_t digits = end;
    while (digits > 0 && text[digits - 1] >= U'0' && text[digits - 1] <= U'9') --digits;
    const bool ends_in_number = digits < end && digits > 0 &&
                                (text[digits - 1] == U'\t' || text[digits - 1] == U'.' || text[digits - 1] == U'…' ||
                                 text[digits - 1] == U'·' || text[digits - 1] == U' ');
    bool pageref = false;
    paragraphs[i].walk([&](docx::Element e) {
      if (e.is("instrText") && e.text_content().find("PAGEREF") != std::string::npos) pageref = true;
      return !pageref;
    });
    if (!ends_in_number && !pageref) continue;
    if (first < 0) first = static_cast<int>(i);
    ++lines;
  }
  if (first < 0) return;
  ctx.add(16, ctx.paragraph_page(first), extract_context(texts[static_cast<std::size_t>(first)], TextView(texts[static_cast<std::size_t>(first)]).substr(0, 10), 0),
          T("目录含页码（" + std::to_string(lines) + "行），要求目录不设页码"), false, {}, first);
}

}  // namespace

void check_header_footer(CheckContext& ctx) {
  const LayoutRules& rules = ctx.options().layout;
  const bool page_numbers_allowed = rules.page_number != PageNumberRule::forbidden;
  const auto& sections = ctx.document().sections();
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string section_name = "第" + std::to_string(i + 1) + "节";
    const int page = ctx.section_start_page(static_cast<int>(i));
    for (const HeaderFooterKind& kind : kKinds) {
      docx::Element ref = own_reference(sections[i], kind);
      if (!ref) continue;

      // A first-page or even-page part that cannot be found or read is passed over; the
      // default part is what every page shows, so losing it fails the document.
      const bool optional_kind = std::string(kind.type) != "default";
      docx::Element part;
      try {
        const auto rel_id = ref.attr("id", docx::kR);
        if (rel_id) part = ctx.document().header_footer(*rel_id);
      } catch (const Error&) {
        if (optional_kind) continue;
        throw;
      }
      if (!part) {
        if (optional_kind) continue;
        throw Error("文档已损坏：" + section_name + "引用的" + kind.name + "部件不存在，无法检查页眉页脚");
      }

      bool has_content = false;
      if (rules.header_footer != HeaderFooterRule::any) {
        // Where page numbers are allowed, a part holding nothing but the number is no content.
        const bool only_page_number = page_numbers_allowed && is_blank(text_outside_fields(part));
        for (docx::Element p : docx::paragraphs_of(part)) {
          const Text text = docx::paragraph_text(p);
          if (is_blank(text) || only_page_number) continue;
          ctx.add(16, page, {}, T(section_name + "存在" + kind.name + "内容：") + text.substr(0, kContentLength));
          has_content = true;
          break;
        }
      }
      if (!page_numbers_allowed && has_page_number_field(part))
        ctx.add(16, page, {}, T(section_name + kind.name + (has_content ? "存在页码域（含内容）" : "存在页码域")));
    }
    // A different first page is how a cover goes without the number the other pages carry.
    if (rules.header_footer == HeaderFooterRule::none && !page_numbers_allowed &&
        title_page_setting(sections[i]).value_or(false))
      ctx.add(16, page, {}, T(section_name + "设置了首页不同页眉页脚"));
  }
  if (rules.page_number == PageNumberRule::required) check_required_page_numbers(ctx);
  if (!rules.toc_page_numbers_allowed) check_toc_page_numbers(ctx);
}

}  // namespace trv
