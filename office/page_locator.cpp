/*
 * Finds the page of every body paragraph, table and inline picture, plus the blank pages and
 * section starts, choosing a mode in locate(). On Windows, unless the estimate is forced, Word or
 * WPS is driven through an automation connection for exact pages. Elsewhere a run-wide suite
 * session may lay the document out once Word's saved layout has been tried. A failed exact or
 * suite mode, and every other case, falls back to _from_file, which prefers the saved layout and
 * else estimates. Results land in the public pages, mode, status_message and app_type fields.
 */
#include "office/page_locator.h"

#include <ostream>
#include <set>

#include "layout/page_estimate.h"
#include "office/office_connection.h"
#include "office/story_paragraphs.h"
#include "office/suite_pages.h"

namespace trv::office {

namespace fs = std::filesystem;

namespace {

// Progress is reported, and the stop request polled, after every this many paragraphs.
constexpr int kProgressEvery = 100;

std::string page_list(const std::vector<int>& pages) {
  std::string out = "[";
  for (std::size_t i = 0; i < pages.size(); ++i) out += (i ? ", " : "") + std::to_string(pages[i]);
  return out + "]";
}

}  // namespace

// The exact mode's result, kept apart until the mode has succeeded, so that a failure late in
// the walk leaves nothing of it behind.
struct PageLocator::ExactPages {
  PageMaps maps;
};

namespace {

// The page where each section begins: that of the first body paragraph after the paragraph
// that ends the section before.
void fill_section_starts(PageMaps& maps, const docx::Document& document) {
  const auto& paragraphs = document.paragraphs();
  const std::size_t sections = document.sections().size();
  std::size_t section = 0;
  bool open = true;
  // If paragraph 2 carries a sectPr, it closes section 0, so section 1 takes the page of paragraph
  // 3. A start page that is missing or 0 leaves that section unset, and the walk stops once every
  // section has been passed.
  for (std::size_t i = 0; i < paragraphs.size() && section < sections; ++i) {
    if (open) {
      const auto page = maps.paragraphs.find(static_cast<int>(i));
      if (page != maps.paragraphs.end() && page->second > 0) maps.section_starts[static_cast<int>(section)] = page->second;
      open = false;
    }
    if (paragraphs[i].child("pPr").child("sectPr")) {
      ++section;
      open = true;
    }
  }
}

}  // namespace

const char* page_mode_name(PageMode mode) {
  switch (mode) {
    case PageMode::exact:
      return "exact";
    case PageMode::saved:
      return "saved";
    case PageMode::layout:
      return "layout";
    case PageMode::estimate:
      return "estimate";
    case PageMode::none:
      break;
  }
  return "none";
}

PageLocator::PageLocator(fs::path docx_path) : PageLocator(std::move(docx_path), system_platform()) {}

PageLocator::PageLocator(fs::path docx_path, OfficePlatform platform)
    : docx_path_(std::move(docx_path)), platform_(std::move(platform)) {}

// The shared document is borrowed, so it must outlive the locator, and document() then never loads
// its own.
PageLocator::PageLocator(const docx::Document& document, OfficePlatform platform)
    : docx_path_(document.path()), platform_(std::move(platform)), shared_document_(&document) {}

bool PageLocator::locate(bool force_estimate) {
  // The document is read for the location only: its tree is not kept beside the checker's.
  struct DropDocument {
    std::unique_ptr<docx::Document>& document;
    ~DropDocument() { document.reset(); }
  } drop{document_};
  // The first matching branch wins: off Windows without a suite, the file alone is used whatever
  // force_estimate says.
  if (!platform_.windows && !platform_.suite) {
    _from_file("", "非Windows系统，使用估算页码模式");
    return false;
  }
  if (!platform_.windows && !force_estimate && platform_.suite_layout) {
    // Word's own layout, instant, before LibreOffice's.
    if (_saved_layout()) return false;
    // A saved layout that saved_pages rejects leads to the suite's layout, which handles its own
    // fallback.
    return _locate_with_suite();
  }
  // Off Windows, a suite that is present with suite_layout false still leaves the file alone in
  // use.
  if (!platform_.windows && !force_estimate) {
    _from_file("", "使用估算页码模式");
    return false;
  }
  if (force_estimate) {
    _from_file("", "用户选择快速估算页码模式");
    return false;
  }
  std::string error;
  try {
    // Any exception, including the user's stop, reaches the fallback below, with its message
    // carried into the status.
    ExactPages exact = _locate_exact();
    pages = std::move(exact.maps);
    com_available = true;
    mode = PageMode::exact;
    status_message = "已连接" + app_type.value_or("") + "，页码精确定位";
    return true;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "未知错误";
  }
  diagnose("COM模式失败: " + error);
  diagnose("回退到估算模式（页码可能有偏差）");
  _from_file("Word COM连接失败(" + error + ")，", "Word COM连接失败(" + error + ")，使用估算页码模式");
  return false;
}

PageLocator::ExactPages PageLocator::_locate_exact() {
  const StoryParagraphs story = story_paragraphs(document());
  std::unique_ptr<OfficeConnection> connection = _create_word_app<PageLocationError>(platform_);
  app_type = connection->name();
  diagnose("已连接 " + connection->description());

  ExactPages exact;
  PageMaps& pages = exact.maps;
  {  // Every suite object taken here is released before the connection ends.
    OfficeDocument& doc = connection->open_document(fs::absolute(docx_path_));
    pages.total = static_cast<int>(doc.compute_statistics(kStatisticPages));
    diagnose("文档总页数: " + std::to_string(pages.total));

    OfficeCollection paragraphs = doc.collection(Collection::paragraphs);
    const int n = static_cast<int>(paragraphs.count());
    diagnose("正在定位 " + std::to_string(n) + " 段...");
    // keys maps each of the suite's n paragraphs, in order, to a body paragraph index, or to a
    // negative value where none matches. An empty result means the counts cannot be reconciled.
    const auto keys = suite_paragraph_keys(story, static_cast<std::size_t>(n));
    if (!keys)
      throw PageLocationError(*app_type + "中的" + std::to_string(n) + "个段落与文档的" +
                              std::to_string(story.keys.size()) + "个段落对应不上");

    std::set<int> with_content;
    // Suite collections count from 1, hence i - 1 for the keys and for the table and shape maps.
    for (int i = 1; i <= n; ++i) {
      const int key = (*keys)[static_cast<std::size_t>(i - 1)];
      try {
        OfficeRange range = paragraphs.range_of(i);
        const int page = static_cast<int>(range.information(kActiveEndAdjustedPageNumber));
        const Text text = range.text();
        if (key >= 0) pages.paragraphs[key] = page;
        // Any item with visible text marks its page as having content; pages left unmarked form
        // the blank list.
        if (has_visible_text(text)) with_content.insert(page);
      } catch (const std::exception&) {
        // A paragraph whose range cannot be read is recorded on page 0 rather than ending the
        // walk.
        if (key >= 0) pages.paragraphs[key] = 0;
      }
      // Progress and the stop check come every 100 paragraphs and after the last one. A stop
      // throws, so nothing of the walk is kept.
      if (i % kProgressEvery == 0 || i == n) {
        if (progress_callback)
          progress_callback(i, n, "正在定位页码 " + std::to_string(i) + "/" + std::to_string(n) + "段");
        if (should_stop && should_stop()) throw PageLocationError("用户中止");
      }
    }

    OfficeCollection tables = doc.collection(Collection::tables);
    const int table_count = static_cast<int>(tables.count());
    for (int i = 1; i <= table_count; ++i) {
      try {
        OfficeRange range = tables.range_of(i);
        const int page = static_cast<int>(range.information(kActiveEndAdjustedPageNumber));
        pages.tables[i - 1] = page;
        if (has_visible_text(range.text())) with_content.insert(page);
      } catch (const std::exception&) {
        pages.tables[i - 1] = 0;
      }
    }

    OfficeCollection shapes = doc.collection(Collection::inline_shapes);
    const int shape_count = static_cast<int>(shapes.count());
    for (int i = 1; i <= shape_count; ++i) {
      try {
        const int page = static_cast<int>(shapes.range_of(i).information(kActiveEndAdjustedPageNumber));
        pages.shapes[i - 1] = page;
        // Pictures mark their page as having content even without text.
        with_content.insert(page);
      } catch (const std::exception&) {
        pages.shapes[i - 1] = 0;
      }
    }

    for (int page = 1; page <= pages.total; ++page)
      if (!with_content.count(page)) pages.blank.push_back(page);
  }
  connection->close_document();
  diagnose("完成，空白页: " + page_list(pages.blank));
  connection->finish();
  // Section starts read the finished paragraph map, so they come last.
  fill_section_starts(pages, document());
  return exact;
}

bool PageLocator::_saved_layout() {
  // saved_pages needs the estimate's total to judge whether the saved page count fits the text.
  const PageMaps estimate = estimate_pages(document());
  auto saved = saved_pages(document(), estimate.total);
  if (!saved) return false;
  pages = std::move(*saved);
  mode = PageMode::saved;
  status_message = "使用Word保存的版面，页码与Word一致";
  return true;
}

bool PageLocator::_locate_with_suite() {
  SuiteSession& suite = *platform_.suite;
  const std::string name = suite.name();
  std::string error;
  try {
    const docx::Document& doc = document();
    const int expected = main_text_paragraphs(doc);
    diagnose("正在定位 " + std::to_string(expected) + " 段...");
    int reported = -1;
    const SuiteLayout layout =
        suite.layout(fs::absolute(docx_path_), kProgressEvery, [&](int done, bool last) {
          const int total = last ? done : std::max(expected, done);
          if (done != reported && progress_callback)
            progress_callback(done, total, "正在定位页码 " + std::to_string(done) + "/" + std::to_string(total) + "段");
          reported = done;
          return !(should_stop && should_stop());
        });
    app_type = name;
    diagnose("已连接 " + name);
    diagnose("文档总页数: " + std::to_string(layout.total_pages));
    // Pages and mode change only after the layout has been fully turned into maps, so an earlier
    // throw leaves them to the fallback.
    PageMaps laid = pages_from_layout(doc, layout);
    fill_section_starts(laid, doc);
    pages = std::move(laid);
    mode = PageMode::layout;
    status_message = "已连接" + name + "，按其版面定位页码";
    diagnose("完成，空白页: " + page_list(pages.blank));
    return true;
  } catch (const std::exception& e) {
    error = e.what();
  }
  diagnose(name + "模式失败: " + error);
  diagnose("回退到估算模式（页码可能有偏差）");
  _from_file(name + "版面定位失败(" + error + ")，", name + "版面定位失败(" + error + ")，使用估算页码模式");
  return false;
}

// reason prefixes the saved-layout status, while estimate_status replaces the whole status when
// the estimate is used, so each caller words both cases.
void PageLocator::_from_file(const std::string& reason, const std::string& estimate_status) {
  PageMaps estimate = estimate_pages(document());
  if (auto saved = saved_pages(document(), estimate.total)) {
    pages = std::move(*saved);
    mode = PageMode::saved;
    status_message = reason + "使用Word保存的版面，页码与Word一致";
    return;
  }
  pages = std::move(estimate);
  mode = PageMode::estimate;
  status_message = estimate_status;
}

const docx::Document& PageLocator::document() {
  if (shared_document_) return *shared_document_;
  // Loaded at first use; locate() drops it again on return.
  if (!document_) document_ = std::make_unique<docx::Document>(docx_path_);
  return *document_;
}

void PageLocator::diagnose(const std::string& line) const {
  // Nothing is written when the platform has no diagnostic stream, as in the offline evaluation.
  if (platform_.diagnostics) *platform_.diagnostics << "[页码定位] " << line << std::endl;
}

}  // namespace trv::office
