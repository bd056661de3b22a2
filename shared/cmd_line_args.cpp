#include "shared/cmd_line_args.h"

#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"

namespace {

bool isSkipped(WCHAR c) { return c == u' ' || c == 8; }

}  // namespace

CCmdLineArgs::CCmdLineArgs(int parseNow) {
  if (parseNow) ParseAppCmdLine(u' ');
}

CCmdLineArgs::~CCmdLineArgs() { tokens_.clear(); }

// Each token starts after blanks and backspaces. A token that starts with a
// double quote runs to the closing quote (or the end) and loses its quotes;
// a separator right after the closing quote is passed over. Otherwise a token
// runs to the separator or the end; a separator at the very end adds nothing.
int CCmdLineArgs::Parse(std::u16string_view text, WCHAR separator) {
  size_t p = 0;
  const size_t n = text.size();
  for (;;) {
    while (p < n && isSkipped(text[p])) ++p;
    if (p >= n) break;
    if (text[p] == u'"') {
      size_t close = text.find(u'"', p + 1);
      if (close == std::u16string_view::npos) {
        tokens_.emplace_back(text.substr(p + 1));
        break;
      }
      tokens_.emplace_back(text.substr(p + 1, close - p - 1));
      p = close + 1;
      if (p < n && text[p] == separator) ++p;
      continue;
    }
    size_t end = text.find(separator, p);
    if (end == std::u16string_view::npos) {
      tokens_.emplace_back(text.substr(p));
      break;
    }
    tokens_.emplace_back(text.substr(p, end - p));
    p = end + 1;
  }
  return GetCount();
}

std::u16string CCmdLineArgs::AppCommandLine() {
  // The kernel bounds the arguments (a quarter of the stack limit); the
  // bound here only keeps the read finite.
  constexpr size_t kMaxArgumentBytes = 64u << 20;
  std::string all;
  if (kv::win32::readWholeFile("/proc/self/cmdline", all, kMaxArgumentBytes)) return {};
  std::u16string line;
  size_t start = all.find('\0');  // skip the program's name
  if (start == std::string::npos) return line;
  ++start;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    std::u16string arg = kv::win32::fromUtf8(std::string_view(all).substr(start, end - start));
    if (!line.empty()) line += u' ';
    if (arg.empty() || arg.find(u' ') != std::u16string::npos) {
      line += u'"' + arg + u'"';
    } else {
      line += arg;
    }
    start = end + 1;
  }
  return line;
}

int CCmdLineArgs::ParseAppCmdLine(WCHAR separator) { return Parse(AppCommandLine(), separator); }

BOOL CCmdLineArgs::Find(std::u16string_view switchText, int index) const {
  if (index < 0 || index >= GetCount()) return FALSE;
  return tokens_[static_cast<size_t>(index)].find(switchText) != std::u16string::npos ? TRUE : FALSE;
}

std::u16string CCmdLineArgs::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return tokens_[static_cast<size_t>(index)];
}
