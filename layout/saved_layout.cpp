#include "layout/saved_layout.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "docx/error.h"
#include "layout/body_items.h"
#include "layout/page_estimate.h"
#include "layout/section_starts.h"

namespace trv::office {

namespace {

using docx::Element;

// One walk over the main text in document order, counting the pages the marks open.
class MarkWalk {
 public:
  explicit MarkWalk(const docx::Document& document) : sections_(document.sections()) {}

  void block(Element container, bool in_body) {
    for_each_block_item(container, [&](Element e) {
      if (e.is("p")) paragraph(e, in_body && e.parent() == container);
      else if (e.is("tbl")) table(e, in_body && e.parent() == container);
    });
  }

  // Pages and what lies on them; `placed` counts the marks taken into account.
  LaidOutPages pages;
  int page = 1;
  int placed = 0;

  void finish() {
    resolve_section();
    while (pages.section_starts.size() < sections_.size()) pages.section_starts.push_back(page);
    pages.total = page;
    pages.has_content.resize(static_cast<std::size_t>(page), false);
  }

 private:
  void mark_content() {
    if (pages.has_content.size() < static_cast<std::size_t>(page)) pages.has_content.resize(page, false);
    pages.has_content[page - 1] = true;
  }

  // The section whose first content is awaited begins on the current page; a section that
  // must start on an odd or even page is preceded by the blank page Word puts in.
  void resolve_section() {
    if (!section_pending_) return;
    section_pending_ = false;
    const std::size_t index = pages.section_starts.size();
    if (index >= sections_.size()) return;
    numbers_.begin_section(sections_[index], page);
    if (index > 0 && numbers_.needs_blank(section_start(sections_[index]), page)) {
      ++page;
      numbers_.begin_section(sections_[index], page);
    }
    pages.section_starts.push_back(page);
  }

  void paragraph(Element p, bool in_body) {
    bool ends_section = false;
    p.walk([&](Element e) {
      if (e.is("pPr")) {
        ends_section = static_cast<bool>(e.child("sectPr"));
        return false;
      }
      if (e.is("lastRenderedPageBreak")) {
        ++page;
        ++placed;
        return false;
      }
      if (e.is("t")) {
        if (has_visible_text(from_utf8(e.text_content()))) {
          resolve_section();
          mark_content();
        }
        return false;
      }
      if (e.is("inline", docx::kWP)) {
        resolve_section();
        pages.pictures.push_back(page);
        mark_content();
        return false;
      }
      // A text box is a story of its own: a mark in it breaks the box's text, not the main
      // text's, and is neither placed nor counted. The page count still has to add up.
      if (e.is("txbxContent")) {
        e.walk([&](Element inner) {
          if (inner.is("inline", docx::kWP)) pages.pictures.push_back(page);
          return !inner.is("inline", docx::kWP);
        });
        return false;
      }
      return true;
    });
    resolve_section();
    if (in_body) pages.paragraphs.push_back(page);
    if (ends_section) section_pending_ = true;
  }

  // A row split over pages carries a mark in each cell that goes on: the row ends where its
  // furthest cell does. A vertically merged cell holds the text of all the rows it covers, so
  // its marks stand for page breaks that those rows may show again: it bounds the page only
  // once its merge ends, and never adds to the rows' own.
  void table(Element tbl, bool in_body) {
    std::map<std::size_t, int> merges;  // first grid column of an open merge -> page its text ends on
    for_each_block_item(tbl, [&](Element tr) {
      if (!tr.is("tr")) return;
      std::vector<std::pair<std::size_t, Element>> cells;  // grid column, cell
      std::size_t column = grid_columns(tr.child("trPr").child("gridBefore"), 0);
      for_each_block_item(tr, [&](Element tc) {
        if (!tc.is("tc")) return;
        cells.emplace_back(column, tc);
        column += std::max<std::size_t>(1, grid_columns(tc.child("tcPr").child("gridSpan"), 1));
      });
      // Merges that this row does not continue ended on the row above.
      for (auto it = merges.begin(); it != merges.end();) {
        const bool continued = std::any_of(cells.begin(), cells.end(), [&](const auto& cell) {
          return cell.first == it->first && merge_of(cell.second) == Merge::continued;
        });
        if (continued) {
          ++it;
        } else {
          page = std::max(page, it->second);
          it = merges.erase(it);
        }
      }
      const int start = page;
      int end = page;
      for (const auto& [first_column, tc] : cells) {
        page = start;
        block(tc, false);
        if (merge_of(tc) == Merge::starts) merges[first_column] = page;
        else end = std::max(end, page);
      }
      page = end;
    });
    for (const auto& merge : merges) page = std::max(page, merge.second);
    if (in_body) pages.tables.push_back(page);
  }

  enum class Merge { none, starts, continued };
  static Merge merge_of(Element tc) {
    const Element vmerge = tc.child("tcPr").child("vMerge");
    if (!vmerge) return Merge::none;
    return vmerge.val().value_or("continue") == "restart" ? Merge::starts : Merge::continued;
  }

  // A count of grid columns; absent or unreadable, `fallback`. Bounded as Word bounds a row.
  static std::size_t grid_columns(Element e, std::size_t fallback) {
    const auto value = e.val();
    if (!value) return fallback;
    try {
      return static_cast<std::size_t>(std::clamp(std::stoll(*value), 0LL, 63LL));
    } catch (const std::exception&) {
      return fallback;
    }
  }

  const std::vector<Element>& sections_;
  PageNumbers numbers_;
  bool section_pending_ = true;
};

// The marks of the main text, text boxes left out.
int count_marks(Element body) {
  int n = 0;
  body.walk([&](Element e) {
    if (e.is("lastRenderedPageBreak")) ++n;
    return !e.is("txbxContent");
  });
  return n;
}

std::string child_text(Element root, std::string_view name) {
  std::string out;
  root.for_each_child([&](Element e) {
    if (out.empty() && e.local_name() == name) out = e.text_content();
  });
  return out;
}

}  // namespace

std::optional<int> word_saved_page_count(const docx::Document& document) {
  try {
    const auto bytes = document.app_properties();
    if (!bytes) return std::nullopt;
    const docx::XmlDocPtr xml = docx::parse_xml(*bytes, "docProps/app.xml");
    const Element root(xmlDocGetRootElement(xml.get()));
    // "Microsoft Office Word", "Microsoft Macintosh Word": Word itself, on any platform.
    const std::string application = child_text(root, "Application");
    if (application.rfind("Microsoft", 0) != 0 || application.find("Word") == std::string::npos)
      return std::nullopt;
    const long pages = std::stol(child_text(root, "Pages"));
    if (pages < 1 || pages > 1000000) return std::nullopt;
    return static_cast<int>(pages);
  } catch (const std::exception&) {
    return std::nullopt;  // no readable count is no saved layout
  }
}

std::optional<LaidOutPages> saved_layout(const docx::Document& document) {
  const auto saved_pages = word_saved_page_count(document);
  if (!saved_pages || !document.body()) return std::nullopt;
  MarkWalk walk(document);
  walk.block(document.body(), true);
  walk.finish();
  if (walk.placed != count_marks(document.body()) || walk.page != *saved_pages) return std::nullopt;
  LaidOutPages pages = std::move(walk.pages);
  if (pages.paragraphs.size() != document.paragraphs().size() || pages.tables.size() != document.tables().size() ||
      pages.pictures.size() != document.inline_pictures().size())
    return std::nullopt;
  return pages;
}

}  // namespace trv::office
