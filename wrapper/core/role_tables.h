// The speech engine core's two tables of voices. The role table answers the
// wrapper's role methods (which ids exist, their voice names); the voice
// table gives each voice its English partner (female or male). Ids of other
// makers' voices are listed although the suite does not install them: such
// roles report their voice as missing and fail to speak.
#pragma once

#include <span>

#include "platform/win32/types.h"

struct RoleRow {
  LONG id;
  const char16_t* voiceName;
  LONG engineRoleId;
};

struct VoiceRow {
  LONG id;
  const char16_t* voiceName;
  LONG partner;  // kFemalePartner or kMalePartner
};

inline constexpr LONG kMalePartner = 0;
inline constexpr LONG kFemalePartner = 1;

std::span<const RoleRow> RoleTable();
std::span<const VoiceRow> VoiceTable();

// The first row of the id; null when the table has none.
const RoleRow* FindRole(LONG id);
const VoiceRow* FindVoice(LONG id);
