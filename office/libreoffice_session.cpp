// POSIX only: on Windows the office suite is reached through COM instead.
#ifndef _WIN32

#include "office/libreoffice_session.h"

namespace trv::office {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

namespace {

std::string failure_text(const nlohmann::json& answer) {
  if (!answer.is_object()) return "LibreOffice 的回答无法识别";
  return answer.value("error", std::string("LibreOffice 处理失败"));
}

// A failed answer; when the office process went away on the document, it is ended for good and
// the next document starts a new one.
[[noreturn]] void fail(std::unique_ptr<LibreOfficeProcess>& process, const nlohmann::json& answer) {
  if (answer.value("lost", false) || process->office_exited()) {
    process.reset();
    // The bridge's own text ("Binary URP bridge disposed") tells the user nothing more.
    throw OfficeLost("LibreOffice 处理该文档时意外退出");
  }
  throw trv::Error(failure_text(answer));
}

LaidParagraph laid_paragraph(const nlohmann::json& page, const nlohmann::json& text) {
  LaidParagraph p;
  p.page = page.is_number_integer() ? page.get<int>() : 0;
  if (text.is_string()) p.text = from_utf8(text.get<std::string>());
  return p;
}

SuiteLayout parse_layout(const nlohmann::json& answer) {
  SuiteLayout layout;
  layout.total_pages = answer.value("total", 0);
  if (const auto inserted = answer.find("inserted"); inserted != answer.end() && inserted->is_array())
    for (const nlohmann::json& page : *inserted)
      if (page.is_number_integer()) layout.inserted_pages.push_back(page.get<int>());
  const nlohmann::json& items = answer.at("items");
  layout.items.reserve(items.size());
  for (const nlohmann::json& item : items) {
    LaidItem laid;
    if (item.at(0) == "t") {
      laid.table = true;
      for (const nlohmann::json& cell : item.at(1)) laid.cells.push_back(laid_paragraph(cell.at(0), cell.at(1)));
    } else {
      laid.paragraph = laid_paragraph(item.at(1), item.at(2));
    }
    layout.items.push_back(std::move(laid));
  }
  return layout;
}

}  // namespace

LibreOfficeSession::LibreOfficeSession(LibreOfficeSetup setup) : setup_(std::move(setup)) {}

LibreOfficeSession::~LibreOfficeSession() = default;

std::optional<int> LibreOfficeSession::office_pid() const {
  if (!process_) return std::nullopt;
  return process_->office_pid();
}

void LibreOfficeSession::end() { process_.reset(); }

LibreOfficeProcess& LibreOfficeSession::running() {
  if (unavailable_) throw *unavailable_;
  if (!process_) {
    try {
      ++starts_;
      process_ = std::make_unique<LibreOfficeProcess>(setup_);
    } catch (const OfficeUnavailable& e) {
      unavailable_ = e;
      throw;
    }
  }
  return *process_;
}

void LibreOfficeSession::convert(const fs::path& source, const fs::path& target) {
  LibreOfficeProcess& process = running();
  try {
    process.send({{"op", "convert"}, {"source", source.string()}, {"target", target.string()}});
    const nlohmann::json answer = process.receive(setup_.answer_limit);
    if (!answer.value("ok", false)) fail(process_, answer);
  } catch (const OfficeLost&) {
    // The serving process crashed on this document: one more try by LibreOffice's own
    // command-line conversion; the next document starts a new serving process.
    process_.reset();
    convert_in_own_process(setup_, source, target);
  }
}

SuiteLayout LibreOfficeSession::layout(const fs::path& path, int every, const WalkProgress& progress) {
  LibreOfficeProcess& process = running();
  try {
    process.send({{"op", "layout"}, {"path", path.string()}, {"every", every}});
    for (;;) {
      const nlohmann::json answer = process.receive(setup_.answer_limit);
      if (answer.contains("progress")) {
        bool go = true;
        try {
          go = !progress || progress(answer["progress"].get<int>(), answer.value("last", false));
        } catch (...) {
          process_.reset();  // it waits for an answer that will not come
          throw;
        }
        process.send({{"go", go}});
        continue;
      }
      if (answer.value("stopped", false)) throw WalkStopped();
      if (!answer.value("ok", false)) fail(process_, answer);
      return parse_layout(answer);
    }
  } catch (const OfficeLost&) {
    process_.reset();
    throw;
  } catch (const nlohmann::json::exception& e) {
    throw trv::Error("LibreOffice 的版面数据无法识别", e.what());
  }
}

}  // namespace trv::office

#endif  // _WIN32
