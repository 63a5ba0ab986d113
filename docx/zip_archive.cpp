/*
 * Reads ZIP packages through libzip, either from a file or from bytes held in memory, and writes
 * new archives derived from one. A ZipReader opens the archive read-only, records every entry name
 * in archive order plus a name-to-index map, and read() inflates one entry by that index under a
 * size cap. write_archive_from walks the reader's names to build a new archive: removed names are
 * skipped, replaced names get new content from a buffer or a file, others are copied from the
 * source handle, and replacements the source lacks are appended. libzip writes the output only at
 * zip_close, so buffers, files and the source handle are read then.
 */
#include "docx/zip_archive.h"

#include <system_error>

#include "docx/error.h"

namespace trv::docx {

namespace {

// Parts larger than this are refused rather than inflated: no real document comes close,
// and a forged size must not exhaust memory.
constexpr zip_uint64_t kMaxEntrySize = 512ull * 1024 * 1024;

// Turns an error code from zip_open's out-parameter into libzip's message. The text is copied into
// the std::string before zip_error_fini releases the error's buffer.
std::string zip_error_text(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

// Last error recorded on an open handle; an empty string when libzip gives no text.
std::string archive_error(zip_t* z) {
  const char* s = zip_error_strerror(zip_get_error(z));
  return s ? s : "";
}

}  // namespace

ZipReader::ZipReader(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  // The error_code overload does not throw, so an inaccessible or missing path ends up as the
  // user-facing Error rather than a filesystem_error.
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status))
    throw Error("找不到文件：" + path.u8string());
  if (std::filesystem::is_directory(status))
    throw Error("所选路径是文件夹，不是 Word 文档：" + path.u8string());
  // A failed size query is ignored here. Only a size known to be 0 gets the empty-file message;
  // other problems surface through zip_open below.
  const auto size = std::filesystem::file_size(path, ec);
  if (!ec && size == 0)
    throw Error("文件为空（0 字节），不是有效的 Word 文档（.docx）");

  int code = 0;
  zip_t* z = zip_open(path.u8string().c_str(), ZIP_RDONLY, &code);
  if (!z) {
    // These codes mean the file exists but is no usable ZIP (not an archive, inconsistent,
    // unsupported compression), so the message calls it an invalid document. Any other code is
    // reported as a failure to open the path.
    if (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS || code == ZIP_ER_COMPNOTSUPP)
      throw Error("文件不是有效的 Word 文档（.docx），可能已损坏或是其他格式", zip_error_text(code));
    throw Error("无法打开文件：" + path.u8string(), zip_error_text(code));
  }
  // From here zip_ owns the handle; its deleter discards it, which for a read-only archive writes
  // nothing.
  zip_.reset(z);
  list_entries();
}

ZipReader::ZipReader(std::string bytes, const std::string& label)
    : path_(std::filesystem::u8path(label)), bytes_(std::make_shared<const std::string>(std::move(bytes))) {
  zip_error_t error;
  zip_error_init(&error);
  // With freep 0 the source neither copies nor frees the buffer; it points into *bytes_. The
  // string lives behind a shared_ptr, so its data stays put for the reader's lifetime, even when
  // the reader is moved.
  zip_source_t* source = zip_source_buffer_create(bytes_->data(), bytes_->size(), 0, &error);
  zip_t* z = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!z) {
    // A failed zip_open_from_source leaves the source with the caller, so it is freed here. On
    // success the archive owns it.
    if (source) zip_source_free(source);
    const std::string why = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw Error("内嵌文件不是有效的压缩包：" + label, why);
  }
  zip_error_fini(&error);
  zip_.reset(z);
  list_entries();
}

// Entries whose name libzip cannot return are skipped, so names_ may be shorter than the entry
// count. With duplicate names, emplace keeps the first index while names_ lists each occurrence.
void ZipReader::list_entries() {
  zip_t* z = zip_.get();
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) continue;
    names_.emplace_back(name);
    index_.emplace(name, static_cast<zip_uint64_t>(i));
  }
}

std::optional<zip_uint64_t> ZipReader::index_of(const std::string& name) const {
  auto it = index_.find(name);
  if (it == index_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> ZipReader::read(const std::string& name) const {
  const auto index = index_of(name);
  if (!index) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  // The size must be known: it sizes the output string and is checked against kMaxEntrySize before
  // anything is allocated.
  if (zip_stat_index(zip_.get(), *index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
    throw Error("文档已损坏，无法读取其中的 " + name, archive_error(zip_.get()));
  if (st.size > kMaxEntrySize) throw Error("文档中的 " + name + " 过大，无法读取");

  struct FileClose {
    void operator()(zip_file_t* f) const noexcept { zip_fclose(f); }
  };
  // The FileClose deleter closes the entry on every exit, the throws below included.
  std::unique_ptr<zip_file_t, FileClose> file(zip_fopen_index(zip_.get(), *index, 0));
  if (!file) throw Error("文档已损坏，无法读取其中的 " + name, archive_error(zip_.get()));
  std::string data(static_cast<std::size_t>(st.size), '\0');
  zip_uint64_t done = 0;
  // zip_fread may return fewer bytes than asked for, hence the loop. A 0 return ends it early and
  // the check below reports truncation; a stated size of 10 with 6 bytes then 0 leaves done at 6
  // and throws.
  while (done < st.size) {
    const zip_int64_t n = zip_fread(file.get(), data.data() + done, st.size - done);
    if (n < 0) {
      const char* why = zip_error_strerror(zip_file_get_error(file.get()));
      throw Error("文档已损坏，无法读取其中的 " + name, why ? why : "");
    }
    if (n == 0) break;
    done += static_cast<zip_uint64_t>(n);
  }
  if (done != st.size) throw Error("文档已损坏，无法读取其中的 " + name, "数据不完整");
  return data;
}

namespace {

// An entry's new content: bytes held by the caller until the archive is closed, or a file.
zip_source_t* content_source(zip_t* out, const std::string& bytes) {
  // No copy is made; the caller's string must outlive zip_close. It does, because the replaced map
  // is held for the whole write.
  return zip_source_buffer(out, bytes.data(), bytes.size(), 0);
}
zip_source_t* content_source(zip_t* out, const std::filesystem::path& file) {
  // Start 0 and length -1 take the whole file, which libzip reads at close.
  return zip_source_file(out, file.u8string().c_str(), 0, -1);
}

template <class Content>
void write_archive_from(const ZipReader& source, const std::map<std::string, Content>& replaced,
                        const std::filesystem::path& target, const std::set<std::string>& removed) {
  int code = 0;
  // ZIP_TRUNCATE replaces whatever the target held.
  zip_t* out = zip_open(target.u8string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!out) throw Error("无法写入文件：" + target.u8string(), zip_error_text(code));
  // zip_discard leaves nothing on disk; only a successful zip_close writes the file.
  struct Discard {
    zip_t* z;
    // Any throw before a successful close discards the output handle through this guard.
    ~Discard() {
      if (z) zip_discard(z);
    }
  } guard{out};

  auto fail = [&](const std::string& what) {
    throw Error("无法写入文件：" + target.u8string(), what + "：" + archive_error(out));
  };
  auto add_file = [&](const std::string& name, const Content& content) {
    zip_source_t* src = content_source(out, content);
    if (!src) fail(name);
    // ZIP_FL_OVERWRITE replaces an entry of the same name already added instead of failing.
    const zip_int64_t index = zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      // When zip_file_add fails the source is still ours, so it is freed before throwing.
      zip_source_free(src);
      fail(name);
    }
    // zlib's usual level: libzip's default (the best compression) costs half as much again
    // on a large main part for a few per cent of size.
    zip_set_file_compression(out, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
  };

  for (const auto& name : source.names()) {
    if (removed.count(name)) continue;
    auto r = replaced.find(name);
    if (r != replaced.end()) {
      add_file(name, r->second);
      continue;
    }
    // Flags 0 copy the stored compressed data without recompressing it. The name comes from
    // source.names(), so index_of always finds it.
    zip_source_t* src = zip_source_zip(out, source.handle(), *source.index_of(name), 0, 0, -1);
    if (!src) fail(name);
    if (zip_file_add(out, name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
      zip_source_free(src);
      fail(name);
    }
  }
  // Replacements the source lacks come last, in the map's sorted name order.
  for (const auto& [name, content] : replaced)
    if (!source.contains(name) && !removed.count(name)) add_file(name, content);

  // The error text is taken before removing the target; the still-open handle is then discarded by
  // the guard.
  if (zip_close(out) != 0) {
    const std::string why = archive_error(out);
    std::error_code ec;
    std::filesystem::remove(target, ec);
    throw Error("无法写入文件：" + target.u8string(), why);
  }
  // A successful zip_close frees the handle, so the guard must not discard it.
  guard.z = nullptr;
}

}  // namespace

// Example: folder "word/" and target "../media/a.png" join to "word/../media/a.png"; ".." pops
// "word", leaving "media/a.png". "/word/x.xml" gives "word/x.xml". A ".." at the root is dropped,
// and empty or "." segments vanish.
std::string join_part_name(const std::string& folder, const std::string& target) {
  std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> segments;
  std::size_t start = 0;
  // The `<=` lets the text after the last slash, or the whole path when it has none, be taken as a
  // final segment.
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string seg = path.substr(start, end - start);
    if (seg == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.push_back(seg);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& s : segments) out += (out.empty() ? "" : "/") + s;
  return out;
}

// Both overloads only pick the content type that write_archive_from is instantiated with.
void write_archive(const ZipReader& source, const std::map<std::string, std::filesystem::path>& replaced,
                   const std::filesystem::path& target, const std::set<std::string>& removed) {
  write_archive_from(source, replaced, target, removed);
}

void write_archive(const ZipReader& source, const std::map<std::string, std::string>& replaced,
                   const std::filesystem::path& target, const std::set<std::string>& removed) {
  write_archive_from(source, replaced, target, removed);
}

}  // namespace trv::docx
