// CCmdLineArgs: the tokens of a command line, for the dialog programs'
// switch tests ("/nocheck", "/s", ...). A double-quoted part stays one token.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

class CCmdLineArgs {
 public:
  // parseNow non-zero: parses the running program's command line (the part
  // after the program's name) at once, split at blanks.
  explicit CCmdLineArgs(int parseNow = 0);
  virtual ~CCmdLineArgs();

  // Appends the tokens of `text` split at `separator`; the token count.
  int Parse(std::u16string_view text, WCHAR separator);
  int ParseAppCmdLine(WCHAR separator);
  // 1 when token `index` exists and contains `switchText` (case-sensitive).
  BOOL Find(std::u16string_view switchText, int index) const;
  // A copy of token `index`; the empty text out of range.
  std::u16string GetAt(int index) const;
  int GetCount() const { return static_cast<int>(tokens_.size()); }

  // The running program's command line after its name, as Windows would
  // give it: the arguments joined by blanks, those with blanks quoted.
  static std::u16string AppCommandLine();

 private:
  std::vector<std::u16string> tokens_;
};
