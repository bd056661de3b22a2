// The enumerations of the speech wrapper's type library: voice roles and the
// reading formats of numbers and English text.
#pragma once

#include "platform/win32/types.h"

enum TagKVTTS4_ROLE_ID : LONG {
  Arden = 1,
  Brisa = 2,
  Calla = 3,
  Delphine = 10,
  Elowen = 11,
  Faron = 101,
  Gilda = 102,
  Hesper = 103,
  Ione = 201,
  NX_Jorun = 210,
  NX_Kessa = 211,
  NX_Lumo = 212,
  NX_Mireth = 213,
  NX_Nolan = 214,
  NX_Orla = 215,
  NX_Pellam = 216,
  NX_Quinby = 217,
  NX_Rhosyn = 218,
  NX_Sabel = 219,
  NX_Tamsin = 220,
  NX_Ulric = 221,
  NX_Vesna = 222,
  NX_Wrenna = 223,
  NX_Ysolde = 224,
  KVPinyin = 1000,
};

enum TagKVTTS4_NUMBER_FORMAT : LONG {
  NumAsNone = 0,
  NumAsDigit = 1,
  NumAsSpell = 1,
  NumAsNumber = 2,
  NumAsPercentage = 3,
};

enum TagKVTTS4_ENGLISH_FORMAT : LONG {
  EngAsNone = 0,
  EngAsWord = 1,
  EngAsSpell = 2,
  EngAsIDNum = 3,
};
