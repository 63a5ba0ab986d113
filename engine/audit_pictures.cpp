/*
 * Reads and removes the identifying metadata of one picture held in memory. read_picture_metadata
 * opens it with Exiv2 and collects the EXIF, XMP and IPTC fields listed in identifying_keys, GPS
 * coordinates and the image comment. For a PNG it also reads the text chunks through libpng, fed
 * from memory. strip_picture_metadata clears the same metadata through Exiv2, then drops every PNG
 * text chunk by walking the chunk list itself. Both refuse pictures above kMaxPictureBytes and
 * turn library exceptions into an error string or std::nullopt.
 */
#include "engine/audit_pictures.h"

#include <png.h>

#include <cctype>
#include <csetjmp>
#include <cstdint>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <map>
#include <mutex>

#include "engine/audit_package.h"

namespace trv::audit {

namespace {

// Exiv2 prints warnings about odd files to standard error and needs one-time set-up before
// threads use XMP.
void init_exiv2_once() {
  // call_once makes the muting and the XMP set-up happen exactly once, even when several threads
  // read pictures at the same time.
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize();
  });
}

// Fields that can name a person, an organisation, a computer or a place.
const std::map<std::string, const char*>& identifying_keys() {
  // Keys are Exiv2's "family.group.tag" names and values are the labels shown with a finding, so
  // several keys can share one label.
  static const std::map<std::string, const char*> keys = {
      {"Exif.Image.Artist", "作者"},
      {"Exif.Image.Copyright", "版权"},
      {"Exif.Image.XPAuthor", "作者"},
      {"Exif.Image.XPComment", "备注"},
      {"Exif.Image.XPSubject", "主题"},
      {"Exif.Image.ImageDescription", "图片描述"},
      {"Exif.Image.HostComputer", "计算机名"},
      {"Exif.Photo.CameraOwnerName", "相机所有者"},
      {"Exif.Photo.BodySerialNumber", "相机序列号"},
      {"Exif.Photo.UserComment", "用户备注"},
      {"Exif.Canon.OwnerName", "相机所有者"},
      {"Xmp.dc.creator", "作者"},
      {"Xmp.dc.rights", "版权"},
      {"Xmp.xmpRights.Owner", "所有者"},
      {"Xmp.photoshop.AuthorsPosition", "作者职务"},
      {"Xmp.photoshop.Credit", "署名"},
      {"Xmp.tiff.Artist", "作者"},
      {"Iptc.Application2.Byline", "作者"},
      {"Iptc.Application2.Copyright", "版权"},
      {"Iptc.Application2.Credit", "署名"},
      {"Iptc.Application2.Contact", "联系人"},
  };
  return keys;
}

// PNG text keys that carry no one's identity, or that Exiv2 already decodes.
bool ignored_png_key(const std::string& key) {
  static const char* const ignored[] = {"Software", "Creation Time", "date:create", "date:modify",
                                        "date:timestamp", "XML:com.adobe.xmp"};
  for (const char* k : ignored)
    if (key == k) return true;
  // Any key starting with "Raw profile type" is skipped as well; rfind at position 0 acts as a
  // prefix test.
  return key.rfind("Raw profile type", 0) == 0;
}

template <class Data>
void collect(const Data& data, std::vector<PictureTag>& tags, std::string& lat, std::string& lon) {
  for (const auto& datum : data) {
    const std::string key = datum.key();
    // Latitude and longitude are kept apart from the tags and joined by the caller. A later datum
    // overwrites an earlier one, so with collect run on EXIF then XMP, an XMP coordinate replaces
    // an EXIF one.
    if (key == "Exif.GPSInfo.GPSLatitude" || key == "Xmp.exif.GPSLatitude") lat = datum.print();
    else if (key == "Exif.GPSInfo.GPSLongitude" || key == "Xmp.exif.GPSLongitude") lon = datum.print();
    auto it = identifying_keys().find(key);
    if (it == identifying_keys().end()) continue;
    std::string value = datum.print();
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
    // Exiv2 prints this text in place of a binary value; it carries nothing readable and is
    // skipped.
    if (value.empty() || value == "(Binary value suppressed)") continue;
    tags.push_back({it->second, value});
  }
}

// Read cursor over the picture's bytes for libpng's read callback; pos only grows.
struct PngSource {
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
};

void png_read_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  // Comparing the request with the bytes left, instead of adding to pos, cannot overflow. A short
  // read raises a libpng error, which jumps back into read_png_texts.
  if (length > src->size - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->data + src->pos, length);
  src->pos += length;
}

// Warnings are swallowed so that libpng prints nothing for odd files.
void png_quiet_warning(png_structp, png_const_charp) {}
// libpng's own handler prints the error; the caller reports it instead.
void png_quiet_error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// The text chunks before the image data (where writers put them); false when libpng refuses
// the file. No C++ object lives across the setjmp.
bool read_png_texts(const unsigned char* data, std::size_t size, std::vector<PictureTag>* out) {
  // The quiet handlers replace libpng's defaults, so an error prints nothing and jumps to the
  // setjmp below.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_quiet_error, png_quiet_warning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  PngSource source{data, size, 0};
  // Any libpng error after this point lands here: png and info are freed and the picture counts as
  // unreadable.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // These cap the image dimensions, the number of ancillary chunks kept and the memory of any one
  // chunk, so a crafted file cannot make libpng allocate without bound.
  png_set_user_limits(png, 100000, 100000);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
  png_set_read_fn(png, &source, png_read_memory);
  // Only the header and the chunks before the image data are read, so text chunks placed after it
  // are not seen.
  png_read_info(png, info);
  png_textp texts = nullptr;
  int count = 0;
  png_get_text(png, info, &texts, &count);
  for (int i = 0; i < count; ++i) {
    const std::string key = texts[i].key ? texts[i].key : "";
    // When text_length is 0, as libpng reports it for iTXt entries, the length is taken from
    // itxt_length.
    std::string value = texts[i].text ? std::string(texts[i].text, texts[i].text_length ? texts[i].text_length
                                                                                           : texts[i].itxt_length)
                                      : std::string();
    if (ignored_png_key(key) || value.empty()) continue;
    // Values are cut at 800 bytes, four times the code-point limit, which leaves room for
    // multi-byte UTF-8 characters.
    if (value.size() > 4 * kMaxValueLength) value.resize(4 * kMaxValueLength);
    out->push_back({"PNG文本「" + key + "」", value});
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

// Every PNG starts with this fixed 8-byte signature; a file of exactly eight bytes is not treated
// as a PNG.
bool is_png(std::string_view bytes) { return bytes.size() > 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n"; }

// The PNG without its text chunks (tEXt, zTXt, iTXt), every other chunk kept byte for byte so
// that nothing else of the picture changes. Exiv2 removes only the text chunks it knows.
// std::nullopt when a chunk's length runs past the end.
std::optional<std::string> without_png_text(std::string_view png) {
  // The signature is copied as it is. Each chunk is a 4-byte big-endian length, a 4-byte type, the
  // data and a 4-byte CRC, hence 12 bytes beyond the length.
  std::string out(png.substr(0, 8));
  std::size_t pos = 8;
  while (pos < png.size()) {
    // Fewer than 12 bytes left cannot hold a chunk's header and CRC, so the whole file is refused
    // rather than copied in part.
    if (png.size() - pos < 12) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[pos + i])); };
    // Example: the bytes 00 00 00 0D give length 13, so that chunk spans 25 bytes in all.
    const std::uint32_t length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    // Written as a subtraction so that a huge length cannot wrap around; the check above keeps the
    // subtraction from going below zero.
    if (length > png.size() - pos - 12) return std::nullopt;
    const std::string_view type = png.substr(pos + 4, 4);
    const std::size_t total = 12 + static_cast<std::size_t>(length);
    if (type != "tEXt" && type != "zTXt" && type != "iTXt") out.append(png.substr(pos, total));
    pos += total;
    // Anything after IEND is left out of the copy.
    if (type == "IEND") break;
  }
  return out;
}

}  // namespace

// Only the last dot counts: "a.tar.PNG" gives "png", and a name without a dot is not a picture.
bool is_picture_name(std::string_view name) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "jpg" || ext == "jpeg" || ext == "png" || ext == "tif" || ext == "tiff" || ext == "webp";
}

PictureMetadata read_picture_metadata(std::string_view bytes) {
  PictureMetadata out;
  // The size is checked before Exiv2 sees any byte.
  if (bytes.size() > kMaxPictureBytes) {
    out.error = "图片过大，未读取其元数据";
    return out;
  }
  init_exiv2_once();
  try {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                           static_cast<long>(bytes.size()));
    // When Exiv2 recognises no format, the result is empty with no error, so the file is not
    // reported as unreadable.
    if (!image.get()) return out;
    image->readMetadata();
    std::string lat, lon;
    collect(image->exifData(), out.tags, lat, lon);
    collect(image->xmpData(), out.tags, lat, lon);
    collect(image->iptcData(), out.tags, lat, lon);
    // With both coordinates present the value is latitude, a space, then longitude; with only one,
    // that one alone, with no stray space.
    if (!lat.empty() || !lon.empty()) out.tags.push_back({"GPS位置", lat + (lat.empty() ? "" : " ") + lon});
    std::string comment = image->comment();
    while (!comment.empty() && (comment.back() == '\0' || comment.back() == ' ')) comment.pop_back();
    if (!comment.empty()) out.tags.push_back({"图片注释", comment});
  } catch (const Exiv2::AnyError& e) {
    out.error = std::string("图片元数据无法读取：") + e.what();
  } catch (const std::exception& e) {
    out.error = std::string("图片元数据无法读取：") + e.what();
  }
  // The PNG text pass runs even after an Exiv2 error. Its failure is recorded only when no error
  // is set yet, so the first reason is kept.
  if (is_png(bytes) && !read_png_texts(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &out.tags) &&
      out.error.empty())
    out.error = "PNG 图片无法读取";
  return out;
}

std::optional<std::string> strip_picture_metadata(std::string_view bytes) {
  if (bytes.size() > kMaxPictureBytes) return std::nullopt;
  init_exiv2_once();
  // Stays empty when Exiv2 recognises no format, so such a file yields std::nullopt.
  std::optional<std::string> out;
  try {
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()),
                                           static_cast<long>(bytes.size()));
    if (image.get()) {
      image->readMetadata();
      image->clearExifData();
      image->clearIptcData();
      image->clearXmpData();
      // The raw XMP packet is cleared beside the parsed XMP data, so writeMetadata has no packet
      // left to write back.
      image->clearXmpPacket();
      image->clearComment();
      image->writeMetadata();
      Exiv2::BasicIo& io = image->io();
      // writeMetadata rewrote the image's in-memory data; it is read back in full from the start.
      io.seek(0, Exiv2::BasicIo::beg);
      const Exiv2::DataBuf buffer = io.read(static_cast<long>(io.size()));
      out = std::string(reinterpret_cast<const char*>(buffer.pData_), static_cast<std::size_t>(buffer.size_));
    }
  } catch (const Exiv2::AnyError&) {
    out.reset();
  } catch (const std::exception&) {
    out.reset();
  }
  // The PNG pass works on Exiv2's output when there is one and on the original bytes otherwise, so
  // a PNG that Exiv2 could not rewrite can still lose its text chunks. Its result replaces out,
  // including std::nullopt for a broken chunk list.
  if (is_png(out ? *out : bytes)) return without_png_text(out ? *out : bytes);
  return out;
}

}  // namespace trv::audit
