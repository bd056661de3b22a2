/*
 * Keeps both tables as constexpr arrays with static storage, so the spans and row pointers handed
 * out stay valid for the whole program. Lookups scan a table in order and return the first row
 * whose id matches, or null. In every role row, engineRoleId equals the id. The voice table
 * repeats each role id and name and adds KVPinyin, which has a partner but no role row.
 */
#include "wrapper/core/role_tables.h"

#include "wrapper/core/tts_enums.h"

namespace {

// clang-format off
constexpr RoleRow kRoles[] = {
    {Ione, u"KV Ione", Ione},             {Arden, u"KV Arden", Arden},
    {Brisa, u"KV Brisa", Brisa},          {Calla, u"KV Calla", Calla},
    {Delphine, u"KV Delphine", Delphine}, {Elowen, u"KV Elowen", Elowen},
    {Faron, u"KV Faron", Faron},          {Gilda, u"KV Gilda", Gilda},
    {Hesper, u"KV Hesper", Hesper},       {NX_Jorun, u"NX Jorun", NX_Jorun},
    {NX_Kessa, u"NX Kessa", NX_Kessa},    {NX_Lumo, u"NX Lumo", NX_Lumo},
    {NX_Mireth, u"NX Mireth", NX_Mireth}, {NX_Nolan, u"NX Nolan", NX_Nolan},
    {NX_Orla, u"NX Orla", NX_Orla},       {NX_Pellam, u"NX Pellam", NX_Pellam},
    {NX_Quinby, u"NX Quinby", NX_Quinby}, {NX_Rhosyn, u"NX Rhosyn", NX_Rhosyn},
    {NX_Sabel, u"NX Sabel", NX_Sabel},    {NX_Tamsin, u"NX Tamsin", NX_Tamsin},
    {NX_Ulric, u"NX Ulric", NX_Ulric},    {NX_Vesna, u"NX Vesna", NX_Vesna},
    {NX_Wrenna, u"NX Wrenna", NX_Wrenna}, {NX_Ysolde, u"NX Ysolde", NX_Ysolde},
};

// Same ids and names as kRoles, in the same order after the KVPinyin row; the partner is set per
// voice to kFemalePartner or kMalePartner.
constexpr VoiceRow kVoices[] = {
    {KVPinyin, u"KVPinyin", kFemalePartner},
    {Ione, u"KV Ione", kFemalePartner},         {Arden, u"KV Arden", kMalePartner},
    {Brisa, u"KV Brisa", kFemalePartner},       {Calla, u"KV Calla", kFemalePartner},
    {Delphine, u"KV Delphine", kFemalePartner}, {Elowen, u"KV Elowen", kFemalePartner},
    {Faron, u"KV Faron", kMalePartner},         {Gilda, u"KV Gilda", kFemalePartner},
    {Hesper, u"KV Hesper", kFemalePartner},     {NX_Jorun, u"NX Jorun", kMalePartner},
    {NX_Kessa, u"NX Kessa", kFemalePartner},    {NX_Lumo, u"NX Lumo", kFemalePartner},
    {NX_Mireth, u"NX Mireth", kFemalePartner},  {NX_Nolan, u"NX Nolan", kMalePartner},
    {NX_Orla, u"NX Orla", kFemalePartner},      {NX_Pellam, u"NX Pellam", kMalePartner},
    {NX_Quinby, u"NX Quinby", kFemalePartner},  {NX_Rhosyn, u"NX Rhosyn", kFemalePartner},
    {NX_Sabel, u"NX Sabel", kFemalePartner},    {NX_Tamsin, u"NX Tamsin", kMalePartner},
    {NX_Ulric, u"NX Ulric", kMalePartner},      {NX_Vesna, u"NX Vesna", kFemalePartner},
    {NX_Wrenna, u"NX Wrenna", kFemalePartner},  {NX_Ysolde, u"NX Ysolde", kMalePartner},
};
// clang-format on

}  // namespace

// Spans over the static arrays, 24 and 25 rows long.
std::span<const RoleRow> RoleTable() { return kRoles; }
std::span<const VoiceRow> VoiceTable() { return kVoices; }

const RoleRow* FindRole(LONG id) {
  // Linear scan in table order; an id absent from the table gives null.
  for (const RoleRow& row : kRoles)
    if (row.id == id) return &row;
  return nullptr;
}

const VoiceRow* FindVoice(LONG id) {
  for (const VoiceRow& row : kVoices)
    if (row.id == id) return &row;
  return nullptr;
}
