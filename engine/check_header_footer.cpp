// Check 16: an anonymous bid has no header, no footer and no page number. Every header or
// footer part that a section references itself is examined for text and for fields; a
// section that only continues the previous section's part is not examined again.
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

}  // namespace

void check_header_footer(CheckContext& ctx) {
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
      for (docx::Element p : docx::paragraphs_of(part)) {
        const Text text = docx::paragraph_text(p);
        if (is_blank(text)) continue;
        ctx.add(16, page, {}, T(section_name + "存在" + kind.name + "内容：") + text.substr(0, kContentLength));
        has_content = true;
        break;
      }
      if (has_page_number_field(part))
        ctx.add(16, page, {}, T(section_name + kind.name + (has_content ? "存在页码域（含内容）" : "存在页码域")));
    }
    if (title_page_setting(sections[i]).value_or(false))
      ctx.add(16, page, {}, T(section_name + "设置了首页不同页眉页脚"));
  }
}

}  // namespace trv
