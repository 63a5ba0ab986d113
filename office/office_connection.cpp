/*
 * Finds a Word or WPS automation instance, prepares it and owns it for one document.
 * connect_office loads the backend, then tries OFFICE_SUITES in order: it attaches to a running
 * instance or creates one, records an attached instance's Visible and DisplayAlerts, then hides it
 * and silences alerts. The first suite that gets through all of this becomes an OfficeConnection.
 * finish, also run by the destructor, closes the open document and hands the instance back through
 * give_back.
 */
#include "office/office_connection.h"

namespace trv::office {

// The first suite that connects wins, so this order decides which suite is used when several are
// installed.
const std::array<OfficeSuite, 3> OFFICE_SUITES = {{
    {"Word.Application", "Microsoft Word"},
    {"KWPS.Application", "WPS Office"},
    {"WPS.Application", "WPS Office(兼容)"},
}};

namespace {

// The Visible and DisplayAlerts values that ask the suite to stay hidden and silent.
constexpr bool kHidden = false;
constexpr std::int32_t kNoAlerts = 0;

// Swallows every exception, std or not, so the steps of give_back and finish each run even when an
// earlier one fails, and can run from the destructor.
template <class F>
void ignoring_failure(F&& call) noexcept {
  try {
    call();
  } catch (...) {
  }
}

// Leaves an instance as it was found: quits one the program started, restores an attached one.
void give_back(OfficeApp& app, const std::optional<OfficeConnection::AttachedState>& attached,
               bool attached_instance) noexcept {
  // A started instance is quit; it has no settings to give back.
  if (!attached_instance) {
    ignoring_failure([&] { app.quit(); });
    return;
  }
  // Empty when reading Visible or DisplayAlerts failed, which happens before either is changed.
  if (!attached) return;  // nothing was changed yet
  // Each setting is restored in its own guard, so a failure on one still lets the other be
  // restored.
  ignoring_failure([&] { app.set_display_alerts(static_cast<std::int32_t>(attached->display_alerts)); });
  ignoring_failure([&] { app.set_visible(attached->visible); });
}

std::string error_text(const std::exception& e) { return e.what(); }

}  // namespace

OfficeConnection::OfficeConnection(std::unique_ptr<AutomationBackend> backend, std::unique_ptr<OfficeApp> app,
                                   std::string name, std::optional<AttachedState> attached, std::string version)
    : backend_(std::move(backend)),
      app_(std::move(app)),
      name_(std::move(name)),
      version_(std::move(version)),
      attached_(attached) {}

OfficeConnection::~OfficeConnection() { finish(); }

OfficeDocument& OfficeConnection::open_document(const std::filesystem::path& absolute_path) {
  std::int64_t before = 0;
  // Only an attached instance can already hold the user's copy of the file; for a started one, no
  // count is taken.
  if (attached_) before = app_->document_count();
  OfficeDocument document = app_->open(absolute_path, /*read_only=*/true, /*confirm_conversions=*/false,
                                       /*add_to_recent_files=*/false);
  // When the file was already open, Open hands back that document and the count does not grow (for
  // example 2 before and 2 after). document_ stays unset, so finish never closes the user's
  // document.
  if (attached_ && app_->document_count() <= before)
    throw AutomationError("文档已在" + name_ + "中打开", "请先在" + name_ + "中关闭该文档后再试");
  document_ = std::make_unique<OfficeDocument>(std::move(document));
  return *document_;
}

void OfficeConnection::close_document() {
  // If Close throws, document_ stays set, so finish tries the close once more.
  document_->close(/*save_changes=*/false);
  document_.reset();
}

void OfficeConnection::finish() noexcept {
  if (document_) ignoring_failure([&] { document_->close(/*save_changes=*/false); });
  document_.reset();
  // attached_ is set exactly when the instance was attached, so its presence stands for
  // attached_instance.
  if (app_) give_back(*app_, attached_, attached_.has_value());
  app_.reset();
  backend_.reset();
}

ConnectAttempt connect_office(const OfficePlatform& platform) {
  ConnectAttempt attempt;
  if (!platform.windows) {
    attempt.error = "非Windows系统";
    return attempt;
  }
  std::unique_ptr<AutomationBackend> backend;
  try {
    // An empty make_backend leaves backend null, which is turned into the same failure text as a
    // throwing one.
    if (platform.make_backend) backend = platform.make_backend();
    if (!backend) throw AutomationError("未找到 COM 组件");
  } catch (const std::exception& e) {
    attempt.error = "无法加载 COM 自动化组件（ole32.dll / oleaut32.dll）：" + error_text(e) +
                    "。请以管理员身份运行“sfc /scannow”修复 Windows 系统组件后重试。";
    return attempt;
  }

  std::string last_error;
  for (const OfficeSuite& suite : OFFICE_SUITES) {
    std::unique_ptr<OfficeApp> app;
    bool attached_instance = false;
    std::optional<OfficeConnection::AttachedState> attached;
    try {
      Object object = backend->attach(suite.prog_id);
      // attach gives null when no instance runs; only then is one created.
      attached_instance = object != nullptr;
      if (!object) object = backend->create(suite.prog_id);
      app = std::make_unique<OfficeApp>(std::move(object));
      // The settings are read before anything is changed, so give_back can restore them.
      if (attached_instance) attached = OfficeConnection::AttachedState{app->visible(), app->display_alerts()};
      app->set_visible(kHidden);
      app->set_display_alerts(kNoAlerts);
    } catch (const std::exception& e) {
      last_error = error_text(e);
      // app is null when attach or create threw, leaving nothing to give back.
      if (app) give_back(*app, attached, attached_instance);
      continue;
    }
    // The version only serves the log: a suite that will not tell it still does the work.
    std::string version;
    ignoring_failure([&] { version = to_utf8(app->build()); });
    attempt.connection =
        std::make_unique<OfficeConnection>(std::move(backend), std::move(app), suite.name, attached, version);
    return attempt;
  }
  // Only the failure of the last suite tried is reported.
  attempt.error = "无法启动 Word 或 WPS。请确认已安装 Microsoft Word 或 WPS Office。\n最后错误: " + last_error;
  return attempt;
}

}  // namespace trv::office
