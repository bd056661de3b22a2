// Comparing the published build with the installed build. A build text is
// either a version ("3.10"), a date ("20261213", "2026/12/13") or both, the
// one after the other in parentheses ("3.1 (20261213)"). The two texts are
// cut into head and tail as the update file's writers put them, and the
// parts are compared field by field as numbers: "3.10" is newer than "3.9",
// "2026/1/5" the same day as "20260105".
#pragma once

#include <string>
#include <string_view>

struct VersionParts {
  std::u16string head;
  std::u16string tail;
};

// head: the characters before the first blank or "." (all without one);
// tail: what follows after every blank and "." at that place.
VersionParts SplitVersionAtDot(std::u16string_view version);
// head: the characters before the first blank or "(" (all without one);
// tail: the rest without "(" and ")", trimmed.
VersionParts SplitVersionAtParen(std::u16string_view version);

// Negative, 0 or positive as `a` is older than, the same as or newer than
// `b`. Fields are the runs of digits and of letters; everything else
// separates them. A run of exactly eight digits is a date, three fields
// (year, month, day). Numbers compare by value, letters without case, a
// number above letters; a missing field is 0 (or no letters).
int CompareBuildText(std::u16string_view a, std::u16string_view b);

// True when the published build is newer than the installed one; an empty
// published build never is.
bool IsNewerBuild(std::u16string_view published, std::u16string_view installed);
