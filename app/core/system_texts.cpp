/*
 * Rewrites failure messages so that each known libzip or C library text reads as its Chinese
 * sentence followed by the original in full-width brackets. explain_system_texts walks the message
 * once per table entry, searching forward from each match, and leaves alone any occurrence already
 * preceded by its own sentence and opening bracket.
 */
#include "app/core/system_texts.h"

#include <string_view>

namespace trv {

namespace {

struct SystemText {
  std::string_view system;
  std::string_view chinese;
};

// The texts of libzip and of the C library that reach a user through a failed document.
constexpr SystemText kSystemTexts[] = {
    {"Not a zip archive", "不是 ZIP 压缩包，文件可能已损坏或不是 Word 文档"},
    {"Zip archive inconsistent", "压缩包结构不完整，文件可能已损坏"},
    {"Compression method not supported", "压缩方式不受支持"},
    {"CRC error", "数据校验失败，文件可能已损坏"},
    {"Premature end of file", "文件不完整（提前结束）"},
    {"Read error", "读取出错"},
    {"Seek error", "读取定位出错"},
    {"Permission denied", "没有访问权限"},
    {"Operation not permitted", "系统不允许此操作（权限不足）"},
    {"Read-only file system", "磁盘或文件夹为只读"},
    {"No space left on device", "磁盘空间已满"},
    {"No such file or directory", "文件或文件夹不存在"},
    {"Is a directory", "这是一个文件夹"},
    {"Not a directory", "路径中有一项不是文件夹"},
    {"File exists", "同名文件已存在"},
    {"File name too long", "文件名过长"},
    {"Device or resource busy", "文件正被占用"},
    {"Input/output error", "磁盘读写出错"},
    {"Too many open files", "打开的文件过多"},
};

}  // namespace

std::string explain_system_texts(const std::string& text) {
  std::string out = text;
  for (const auto& known : kSystemTexts) {
    const std::string system(known.system);
    const std::string explained = std::string(known.chinese) + "（" + system + "）";
    for (std::size_t at = out.find(system); at != std::string::npos; at = out.find(system, at)) {
      // A byte count: the sentence's UTF-8 length plus three bytes for the full-width "（". The at
      // >= before test keeps at - before from wrapping below zero when the text starts the
      // message.
      const std::size_t before = known.chinese.size() + std::string_view("（").size();
      const bool done = at >= before && out.compare(at - before, before, std::string(known.chinese) + "（") == 0;
      if (done) {
        at += system.size();
        continue;
      }
      // The search resumes past the whole inserted sentence, so the copy of the system text inside
      // it is not found and replaced again.
      out.replace(at, system.size(), explained);
      at += explained.size();
    }
  }
  return out;
}

}  // namespace trv
