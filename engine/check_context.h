// CheckContext: what every check of one run reads — the options, the open document and the page
// maps — and the one place where the checks record their findings.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include "docx/document.h"
#include "docx/page_maps.h"
#include "engine/check_model.h"
#include "engine/check_options.h"
#include "engine/role_rules.h"

namespace trv {

// (done, total) of the character sweep's body paragraphs.
using ProgressCallback = std::function<void(int, int)>;

class CheckContext {
 public:
  // Holds references: the options, pages, document and hooks outlive the context.
  CheckContext(const CheckConfig& config, const CheckOptions& options, const PageMaps& pages,
               const docx::Document& document, const StopTest& stop, const ProgressCallback& progress);

  const CheckConfig& config() const { return config_; }
  const CheckOptions& options() const { return options_; }
  const docx::Document& document() const { return document_; }
  const PageMaps& pages() const { return pages_; }
  bool enabled(int check_id) const { return config_.enabled_checks.count(check_id) != 0; }

  // The role of body paragraph `index`: Role::body for all of them unless the settings name
  // roles, in which case the paragraphs are told apart once per document (engine/paragraph_roles.h).
  Role body_role(int index) const;
  // The role the paragraph plays whether or not the settings name roles (for rules such as a
  // table of contents without page numbers).
  Role detected_role(int index) const;
  const RoleRules& rules(Role role) const { return options_.roles.of(role); }

  // Page of a body paragraph, a table or the start of a section; 0 when not located.
  int paragraph_page(int paragraph_index) const;
  int table_page(int table_index) const;
  int section_start_page(int section_index) const;

  // Records a finding when `check_id` is enabled; does nothing otherwise.
  void add(int check_id, int page, Text content, Text description, bool is_text = false, Text keyword = {},
           int paragraph_index = -1);

  // True once the user has asked the run to stop.
  bool stop_requested() const { return stop_ && stop_(); }
  void report_progress(int done, int total) const {
    if (progress_) progress_(done, total);
  }
  bool reports_progress() const { return static_cast<bool>(progress_); }

  // Calls f(page, paragraph) for every paragraph of every table cell, by table, row and cell,
  // a merged cell once per appearance; `page` is the table's page.
  template <class F>
  void for_each_cell_paragraph(F&& f) const {
    const auto& tables = document_.tables();
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const int page = table_page(static_cast<int>(t));
      for (const auto& row : tables[t].rows)
        for (docx::Element cell : row.cells)
          cell.for_each_child([&](docx::Element p) {
            if (p.is("p")) f(page, p);
          });
    }
  }

  // The findings recorded so far, moved out; the context holds none afterwards.
  std::vector<Violation> take_findings();

 private:
  const CheckConfig& config_;
  const CheckOptions& options_;
  const PageMaps& pages_;
  const docx::Document& document_;
  const StopTest& stop_;
  const ProgressCallback& progress_;
  std::vector<Violation> findings_;
  mutable std::optional<std::vector<Role>> body_roles_;
};

}  // namespace trv
