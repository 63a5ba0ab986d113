#include "office/suite_pages.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "layout/page_estimate.h"
#include "office/story_paragraphs.h"

namespace trv::office {

namespace {

constexpr const char* kMarkupCompatibility = "http://schemas.openxmlformats.org/markup-compatibility/2006";
// How many extra paragraphs of the suite are passed over to find a paragraph's text again.
constexpr std::size_t kLookAhead = 3;

// A paragraph or table of the main text as the .docx has it.
struct BodyItem {
  docx::Element element;
  bool table = false;
  int key = -1;  // body paragraph or body table index; -1 inside a control or custom XML
  bool floating = false;
};

// The paragraphs and tables that a suite lists as its main text, in document order (the same
// containers as story_paragraphs, tables kept whole).
class BodyItems {
 public:
  explicit BodyItems(docx::Element body) : body_(body) { visit_children(body); }
  std::vector<BodyItem> items;

 private:
  void visit_children(docx::Element container) {
    container.for_each_child([&](docx::Element child) { visit(child); });
  }
  void visit(docx::Element e) {
    const bool direct = e.parent() == body_;
    if (e.is("p")) {
      items.push_back({e, false, direct ? next_paragraph_++ : -1, false});
    } else if (e.is("tbl")) {
      const bool floating = static_cast<bool>(e.child("tblPr").child("tblpPr"));
      items.push_back({e, true, direct ? next_table_++ : -1, floating});
    } else if (e.is("AlternateContent", kMarkupCompatibility)) {
      visit_children(e.child("Choice", kMarkupCompatibility));
    } else if (!e.is("sectPr")) {
      visit_children(e);
    }
  }
  docx::Element body_;
  int next_paragraph_ = 0;
  int next_table_ = 0;
};

Text without_white_space(const Text& text) {
  Text out;
  for (char32_t c : text)
    if (has_visible_text(TextView(&c, 1))) out.push_back(c);
  return out;
}

// The paragraphs of a table's cells as a suite walks them: nested tables' included, text-box
// paragraphs (inside another paragraph) not.
std::vector<docx::Element> cell_paragraphs(docx::Element table) {
  std::vector<docx::Element> out;
  table.walk([&](docx::Element e) {
    if (e.is("p")) {
      out.push_back(e);
      return false;
    }
    return true;
  });
  return out;
}

int table_page(const LaidItem& table) {
  if (table.cells.empty()) return 0;
  if (table.cells.back().page > 0) return table.cells.back().page;
  int page = 0;
  for (const LaidParagraph& p : table.cells) page = std::max(page, p.page);
  return page;
}

}  // namespace

int main_text_paragraphs(const docx::Document& document) {
  return static_cast<int>(story_paragraphs(document).keys.size());
}

namespace {

// Pages the suite added on its own are no pages of the document: not blank, not counted, and
// the pages after each are numbered one lower, as Word and the suite's own PDF number them.
void leave_out_inserted_pages(PageMaps& pages, const std::vector<int>& inserted) {
  if (inserted.empty()) return;
  auto page_without = [&inserted](int page) {
    return page - static_cast<int>(std::lower_bound(inserted.begin(), inserted.end(), page) - inserted.begin());
  };
  for (PageMap* map : {&pages.paragraphs, &pages.tables, &pages.shapes})
    for (auto& [key, page] : *map)
      if (page > 0) page = page_without(page);
  std::vector<int> blank;
  for (int page : pages.blank)
    if (!std::binary_search(inserted.begin(), inserted.end(), page)) blank.push_back(page_without(page));
  pages.blank = std::move(blank);
  int in_document = 0;
  for (int page : inserted) in_document += page >= 1 && page <= pages.total;
  pages.total -= in_document;
}

}  // namespace

PageMaps pages_from_layout(const docx::Document& document, const SuiteLayout& layout) {
  const std::vector<BodyItem> body = BodyItems(document.body()).items;
  const std::vector<LaidItem>& laid = layout.items;
  PageMaps pages;
  pages.total = layout.total_pages;

  // The suite's item of each .docx item; -1 when it has none.
  std::vector<long> match(body.size(), -1);
  auto text_of = [&](const BodyItem& item) {
    return item.key >= 0 ? document.paragraph_texts()[static_cast<std::size_t>(item.key)]
                         : docx::paragraph_text(item.element);
  };
  std::size_t j = 0;
  for (std::size_t i = 0; i < body.size() && j < laid.size(); ++i) {
    const BodyItem& item = body[i];
    if (item.table != laid[j].table) {
      // A .docx table that the suite does not list here is a floating one made a frame; a table
      // the suite lists where the .docx has a paragraph is passed over.
      if (item.table) continue;
      while (j < laid.size() && laid[j].table) ++j;
      if (j == laid.size()) break;
    }
    if (!item.table) {
      const Text wanted = without_white_space(text_of(item));
      if (!wanted.empty() && without_white_space(laid[j].paragraph.text) != wanted) {
        for (std::size_t k = j + 1; k < laid.size() && k <= j + kLookAhead; ++k) {
          if (!laid[k].table && without_white_space(laid[k].paragraph.text) == wanted) {
            j = k;
            break;
          }
        }
      }
    }
    match[i] = static_cast<long>(j++);
  }

  std::set<int> with_content;
  for (const LaidItem& item : laid) {
    if (!item.table) {
      if (has_visible_text(item.paragraph.text)) with_content.insert(item.paragraph.page);
      continue;
    }
    for (const LaidParagraph& p : item.cells)
      if (has_visible_text(p.text)) with_content.insert(p.page);
  }

  // Pages of the .docx items; an item the suite does not list takes the page of the next item
  // that it lists (a frame's anchor), else of the one before.
  std::vector<int> page(body.size(), 0);
  int next_page = 0;
  for (std::size_t i = body.size(); i-- > 0;) {
    if (match[i] >= 0) {
      const LaidItem& item = laid[static_cast<std::size_t>(match[i])];
      page[i] = item.table ? table_page(item) : item.paragraph.page;
      next_page = page[i];
    } else {
      page[i] = next_page;
    }
  }
  int last_page = 0;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (page[i] == 0) page[i] = last_page;
    last_page = page[i];
    const BodyItem& item = body[i];
    if (item.table && match[i] < 0 && page[i] > 0 && has_visible_text(from_utf8(item.element.text_content())))
      with_content.insert(page[i]);
    if (item.key < 0) continue;
    (item.table ? pages.tables : pages.paragraphs)[item.key] = page[i];
  }

  // Inline pictures: the page of the paragraph holding them, in a table the page of that cell
  // paragraph when the suite listed the table's paragraphs one for one.
  std::unordered_map<const xmlNode*, std::size_t> item_of;
  for (std::size_t i = 0; i < body.size(); ++i) item_of[body[i].element.node()] = i;
  std::unordered_map<std::size_t, std::vector<docx::Element>> table_paragraphs;
  int shape = 0;
  for (docx::Element picture : document.inline_pictures()) {
    docx::Element holder;  // the outermost paragraph below the item
    docx::Element e = picture;
    auto found = item_of.end();
    for (; e; e = e.parent()) {
      found = item_of.find(e.node());
      if (found != item_of.end()) break;
      if (e.is("p")) holder = e;
    }
    int picture_page = 0;
    if (found != item_of.end()) {
      const std::size_t i = found->second;
      picture_page = page[i];
      if (body[i].table && match[i] >= 0 && holder) {
        auto& paragraphs = table_paragraphs[i];
        if (paragraphs.empty()) paragraphs = cell_paragraphs(body[i].element);
        const LaidItem& laid_table = laid[static_cast<std::size_t>(match[i])];
        if (laid_table.cells.size() == paragraphs.size()) {
          for (std::size_t k = 0; k < paragraphs.size(); ++k)
            if (paragraphs[k] == holder && laid_table.cells[k].page > 0) picture_page = laid_table.cells[k].page;
        }
      }
    }
    pages.shapes[shape++] = picture_page;
    if (picture_page > 0) with_content.insert(picture_page);
  }

  for (int p = 1; p <= pages.total; ++p)
    if (!with_content.count(p)) pages.blank.push_back(p);
  // Only an empty page just before a section's first page is one the suite added; a page the
  // cursor cannot reach for another reason (a floating picture alone on it) stays.
  std::vector<int> inserted;
  for (int q : layout.inserted_pages) {
    std::size_t i = 0;
    while (i < body.size() && page[i] <= q) ++i;
    if (i > 0 && i < body.size() && !body[i - 1].table && body[i - 1].element.child("pPr").child("sectPr"))
      inserted.push_back(q);
  }
  leave_out_inserted_pages(pages, inserted);
  return pages;
}

}  // namespace trv::office
