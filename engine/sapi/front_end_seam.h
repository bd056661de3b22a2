// The front end as the Speak loop sees it: one call per sentence that turns
// the walker's units into what the chunk producer synthesises (normalised,
// analysed, bookmarks and silences expanded into units of their own). The
// engine object owns one; tests put in their own.
#pragma once

#include <memory>
#include <string>

class CUtterance;

class IFrontEnd {
 public:
  virtual ~IFrontEnd() = default;
  // False when the sentence cannot be prepared; `userFolder` holds the
  // user's pronunciation dictionary.
  virtual bool RunFrontEnd(CUtterance& utterance, const std::string& userFolder) = 0;
};

// The utterance's own front end (CUtterance::RunFrontEnd).
std::unique_ptr<IFrontEnd> MakeDefaultFrontEnd();
