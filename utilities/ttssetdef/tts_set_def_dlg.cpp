/*
 * Implements the KV_TTSSetDef dialog and its silent mode around one list of voice token names.
 * EnumVoiceTokens fills m_tokenNames from the SAPI tokens key under HKEY_LOCAL_MACHINE, and each
 * token's Attributes key is read to tell whether it is English (its Language contains "409") and
 * which gender it is. The chosen voices are written through CTtsProductKey. In the dialog,
 * OnInitDialog lists every token in both combos, preselects the first English voice of each gender
 * and shows the stored settings. Update writes the selected tokens; Reset writes the first
 * matching tokens and removes the "2" values. SilentAutoSelect does Reset's writes with no window.
 * The token list must be filled before it is read, and it is cleared on destroy.
 */
#include "utilities/ttssetdef/tts_set_def_dlg.h"

#include "platform/ui/core/application.h"
#include "platform/ui/core/resources.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/reg_key.h"
#include "platform/win32/text.h"
#include "shared/cmd_line_args.h"
#include "utilities/common/program_icon.h"
#include "utilities/settings/reg_key_reader.h"

namespace {

// kLanguageBytes caps every attribute read (Language, Gender and Name), that is 260 UTF-16 units;
// kValueBytes caps reading the stored settings back.
constexpr DWORD kLanguageBytes = 520;
constexpr DWORD kValueBytes = 255;
// kBlue colours the "current" labels and kRed their values in OnCtlColor.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A string value of at most `bytes` bytes; false when missing or too long.
bool readValue(HKEY key, const char16_t* name, DWORD bytes, std::u16string& out) {
  // One zeroed WCHAR more than `bytes` allows, so a value that fills all the bytes without its own
  // terminator still ends in a zero; for 520 bytes that is 261 WCHARs with 520 passed as the size,
  // and a longer value makes the query fail.
  std::vector<WCHAR> buffer(bytes / sizeof(WCHAR) + 1, 0);
  DWORD size = bytes;
  DWORD type = REG_NONE;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) != ERROR_SUCCESS)
    return false;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  // `size` is in bytes and counts the stored terminator, so "Male" stored as 10 bytes gives 5
  // units here; the min keeps the count inside the buffer.
  out.assign(buffer.data(), std::min<size_t>(size / sizeof(WCHAR), buffer.size() - 1));
  // Cutting at the first zero drops that terminator ("Male\0" becomes "Male") and anything after
  // an embedded zero.
  out.resize(std::u16string_view(out.c_str()).size());
  return true;
}

// For token "KV Faron" this gives "<tokensPath>\KV Faron\Attributes".
std::u16string attributesPath(const std::u16string& tokensPath, const std::u16string& token) {
  return tokensPath + u"\\" + token + u"\\Attributes";
}

// With full and "Male", voice "Microsoft Mike" gives "Name=Microsoft
// Mike;Language=409;Gender=Male"; without full it gives just "Name=Microsoft Mike". Language is
// "409" for every English voice.
std::u16string voiceValue(const VoiceAttributes& voice, bool full, const std::u16string& genderText) {
  std::u16string value = u"Name=" + voice.name;
  if (full) value += u";Language=" + voice.language + u";Gender=" + genderText;
  return value;
}

std::u16string withoutNamePrefix(std::u16string text) {
  // Every occurrence is removed, not only a leading one; 5 is the length of "Name=".
  for (size_t at; (at = text.find(u"Name=")) != std::u16string::npos;) text.erase(at, 5);
  return text;
}

// A negative index (nothing selected) gives an empty text.
std::u16string comboText(const CComboBox& list, int index) { return index >= 0 ? list.GetLBText(index) : u""; }

}  // namespace

// Splits the command line at spaces and tests each argument. "/poweruser" is checked on its own,
// while the else-if chain sets at most one of silent, custom and full per argument, trying "/s"
// first.
SetDefFlags ParseSetDefFlags(std::u16string_view commandLine) {
  SetDefFlags flags;
  CCmdLineArgs args(0);
  const int count = args.Parse(commandLine, u' ');
  for (int i = 0; i < count; ++i) {
    if (args.Find(u"/poweruser", i)) flags.verbose = true;
    if (args.Find(u"/s", i))
      flags.silent = true;
    else if (args.Find(u"/cust", i))
      flags.custom = true;
    else if (args.Find(u"/full", i))
      flags.full = true;
  }
  return flags;
}

void RegisterTtsSetDefResources() {
  using namespace kv::ui;
  // The dialog layout in dialog units; its control ids are the header constants that
  // DoDataExchange and OnCtlColor rely on.
  DialogTemplate t;
  t.caption = u"Set default role for English TTS ";
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  t.fontFace = u"Arial";
  t.fontPoints = 11;
  t.cx = 257;
  t.cy = 177;
  const DWORD list = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
  t.items = {
      LText(u"若 KV-TTS 中文朗讀引擎要朗讀的文章含有英文，且使用者選擇英文改用 Microsoft "
            u"或其他公司所提供英文語音引擎朗讀，預設的英文發音人男女聲音須要事先指定。本功能在指定要搭配 KV-TTS "
            u"中文朗讀引擎使用的英文男女發音人。（如果電腦安裝多套語音引擎，有多組支援 SAPI "
            u"的英文發音人才需要設定，否則一般使用者電腦可能只有一個英文發音人，沒有選擇的空間）",
            1009, 9, 8, 240, 52),
      GroupBox(u"All roles of voice", -1, 7, 62, 244, 45),
      LText(u"English role of male", 1002, 16, 76, 78, 11),
      ComboBox(IDC_MALE_LIST, 101, 73, 141, 64, list),
      LText(u"English role of female", 1003, 16, 89, 78, 11),
      ComboBox(IDC_FEMALE_LIST, 101, 88, 141, 64, list),
      GroupBox(u"Current setting", -1, 7, 108, 244, 45),
      LText(u"English role of male", IDC_MALE_CURRENT_LABEL, 16, 121, 78, 11),
      LText(u"none", IDC_MALE_CURRENT, 101, 121, 140, 12),
      LText(u"English role of female", IDC_FEMALE_CURRENT_LABEL, 16, 135, 78, 11),
      LText(u"none", IDC_FEMALE_CURRENT, 101, 135, 140, 12),
      DefPushButton(u"&Update", IDOK, 49, 158, 50, 14),
      PushButton(u"&Reset", IDC_RESET, 104, 158, 50, 14),
      PushButton(u"&Close", IDCANCEL, 159, 158, 50, 14),
  };
  // Must run before a CTTSSetDefDlg is shown, since the constructor names IDD_TTSSETDEF_DIALOG.
  registerDialog(IDD_TTSSETDEF_DIALOG, std::move(t));
  registerDialog(IDD_ABOUTBOX, AboutTemplate(u"關於 KV_TTSSetDef", u"KV_TTSSetDef Version 1.0"));
  registerString(IDS_ABOUTBOX, u"關於 KV_TTSSetDef(&A)...");
  registerIcon(IDR_MAINFRAME, DrawProgramIcon(QColor(40, 140, 90), u"En"));
}

KV_BEGIN_MESSAGE_MAP(CTTSSetDefDlg, CBkgndDialog)
KV_ON_BN_CLICKED(IDC_RESET, &CTTSSetDefDlg::OnReset)
KV_ON_WM_CTLCOLOR()
KV_ON_WM_DESTROY()
KV_ON_WM_SYSCOMMAND()
KV_END_MESSAGE_MAP()

CTTSSetDefDlg::CTTSSetDefDlg(SetDefFlags flags, CWnd* parent)
    : CBkgndDialog(IDD_TTSSETDEF_DIALOG, parent), flags_(flags) {}

// The combos are bound as controls and the current-setting texts as strings, so UpdateData(FALSE)
// writes m_maleCurrent and m_femaleCurrent into the red labels and UpdateData(TRUE) reads them
// back.
void CTTSSetDefDlg::DoDataExchange(CDataExchange* dx) {
  CBkgndDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_MALE_LIST, m_maleList);
  DDX_Control(dx, IDC_FEMALE_LIST, m_femaleList);
  DDX_Text(dx, IDC_MALE_CURRENT, m_maleCurrent);
  DDX_Text(dx, IDC_FEMALE_CURRENT, m_femaleCurrent);
}

// Base initialisation runs first, because InitVoiceLists works on the combo controls.
BOOL CTTSSetDefDlg::OnInitDialog() {
  CBkgndDialog::OnInitDialog();
  AddAboutToSystemMenu(m_hWnd);
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  // The same icon serves as both the large and the small icon.
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  InitVoiceLists();
  return TRUE;
}

void CTTSSetDefDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The low four bits of a system command id are used by the system, so they are masked off before
  // comparing.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

HBRUSH CTTSSetDefDlg::OnCtlColor(HDC dc, HWND window, UINT kind) {
  // Only the text colour changes; the base class's brush is returned, so backgrounds stay as
  // CBkgndDialog paints them.
  HBRUSH brush = CBkgndDialog::OnCtlColor(dc, window, kind);
  switch (::GetDlgCtrlID(window)) {
    case IDC_MALE_CURRENT_LABEL:
    case IDC_FEMALE_CURRENT_LABEL:
      SetTextColor(dc, kBlue);
      break;
    case IDC_MALE_CURRENT:
    case IDC_FEMALE_CURRENT:
      SetTextColor(dc, kRed);
      break;
    default:
      break;
  }
  return brush;
}

void CTTSSetDefDlg::OnDestroy() {
  FreeTokenList();
  Default();
}

void CTTSSetDefDlg::Message(const char16_t* text) {
  const std::u16string title = kv::ui::applicationTitle();
  MessageBoxW(m_hWnd, text, title.c_str(), MB_OK);
}

// Appends without clearing, so callers pair each call with FreeTokenList. Names containing
// "Sample" are left out.
void CTTSSetDefDlg::EnumVoiceTokens(const std::u16string& tokensPath) {
  kv::win32::UniqueRegKey tokens;
  if (!tokens.open(HKEY_LOCAL_MACHINE, tokensPath, KEY_READ)) return;
  for (DWORD index = 0;; ++index) {
    WCHAR name[256] = {};
    // Reset on every pass, because RegEnumKeyExW replaces it with the length of the name it
    // returned.
    DWORD size = std::size(name);
    const LONG rc = RegEnumKeyExW(tokens.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc != ERROR_SUCCESS) continue;  // a name too long for a token: not a voice of ours to list
    const std::u16string token(name, size);
    if (token.find(u"Sample") != std::u16string::npos) continue;
    m_tokenNames.push_back(token);
  }
}

// Gender is compared without case. English needs both a Language and a Gender value, with "409"
// somewhere in the language: "409;9" is English and becomes "409", while "404" stays as read. A
// missing or empty Name falls back to the full key path.
VoiceAttributes CTTSSetDefDlg::ReadVoiceAttributes(HKEY attributes, const std::u16string& keyPath) {
  VoiceAttributes voice;
  std::u16string language, gender;
  const bool hasLanguage = readValue(attributes, u"Language", kLanguageBytes, language);
  const bool hasGender = readValue(attributes, u"Gender", kLanguageBytes, gender);
  voice.male = hasGender && kv::text::equalsNoCase(gender, u"Male");
  if (!readValue(attributes, u"Name", kLanguageBytes, voice.name) || voice.name.empty()) voice.name = keyPath;
  // Language ids are hexadecimal, separated by ";": 409 is US English.
  voice.english = hasLanguage && hasGender && language.find(u"409") != std::u16string::npos;
  voice.language = voice.english ? u"409" : language;
  return voice;
}

// A token whose Attributes key cannot be opened under this path never matches; `attributes` is
// written only on a match.
bool CTTSSetDefDlg::TokenMatches(const std::u16string& tokensPath, const std::u16string& token, bool male,
                                 VoiceAttributes* attributes) const {
  kv::win32::UniqueRegKey key;
  const std::u16string path = attributesPath(tokensPath, token);
  if (!key.open(HKEY_LOCAL_MACHINE, path, KEY_READ)) return false;
  const VoiceAttributes voice = ReadVoiceAttributes(key.get(), path);
  if (!voice.english || voice.male != male) return false;
  if (attributes) *attributes = voice;
  return true;
}

// Takes the tokens in enumeration order and writes only the first English token of the gender, and
// only to valueName (no "2" value). When none matches, nothing is written; a failed write is not
// reported.
void CTTSSetDefDlg::AutoSelectDefaultVoice(bool male, const std::u16string& genderText, const std::u16string& valueName,
                                           const std::u16string& tokensPath) {
  for (const std::u16string& token : m_tokenNames) {
    VoiceAttributes voice;
    if (!TokenMatches(tokensPath, token, male, &voice)) continue;
    CTtsProductKey().WriteString(valueName, voiceValue(voice, flags_.full, genderText));
    return;
  }
}

// The list is filled and freed here because no dialog runs in silent mode.
void CTTSSetDefDlg::SilentAutoSelect() {
  EnumVoiceTokens(kTokensPath);
  AutoSelectDefaultVoice(true, u"Male", u"DefSAPI Male", kTokensPath);
  AutoSelectDefaultVoice(false, u"Female", u"DefSAPI Female", kTokensPath);
  FreeTokenList();
}

// First the combos are filled and the first English voice of each gender is preselected. Then the
// labels are set from the registry, or from that preselection when nothing is stored. Finally the
// saved entries are selected; CB_SELECTSTRING leaves the preselection when no entry starts with
// the text.
void CTTSSetDefDlg::InitVoiceLists() {
  EnumVoiceTokens(kTokensPath);
  FillCombo(m_maleList);
  FillCombo(m_femaleList);
  PreselectGender(m_maleList, true);
  PreselectGender(m_femaleList, false);
  UpdateData(FALSE);
  ShowCurrentSettings();
  // The saved choices: the entries that begin with the current texts.
  if (!m_maleCurrent.empty())
    m_maleList.SendMessage(CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(m_maleCurrent.c_str()));
  if (!m_femaleCurrent.empty())
    m_femaleList.SendMessage(CB_SELECTSTRING, 0, reinterpret_cast<LPARAM>(m_femaleCurrent.c_str()));
}

// Every token is listed, English or not; with CBS_SORT the list order need not match m_tokenNames.
void CTTSSetDefDlg::FillCombo(CComboBox& list) {
  list.ResetContent();
  for (const std::u16string& token : m_tokenNames) list.AddString(token);
}

// Picks the first matching entry in the sorted list order, not in enumeration order.
void CTTSSetDefDlg::PreselectGender(CComboBox& list, bool male) {
  // The tokens' own path first, then the mirror where a 64-bit system keeps
  // the 32-bit voices.
  for (int i = 0; i < list.GetCount(); ++i) {
    const std::u16string token = list.GetLBText(i);
    if (TokenMatches(kTokensPath, token, male) || TokenMatches(kMirrorTokensPath, token, male)) {
      list.SetCurSel(i);
      return;
    }
  }
}

// The "2" value (a token key name) is shown before the main value. With neither, the label shows
// the combo's selection, or nothing. For example, "DefSAPI Male"="Name=Microsoft Mike" with no
// "DefSAPI Male2" shows "Microsoft Mike".
void CTTSSetDefDlg::ShowCurrentSettings() {
  auto current = [](const char16_t* second, const char16_t* value, const CComboBox& list) {
    std::u16string text;
    CTtsProductKey().ReadString(second, text, {}, kValueBytes);
    if (text.empty()) CTtsProductKey().ReadString(value, text, {}, kValueBytes);
    if (!text.empty()) return withoutNamePrefix(text);
    return comboText(list, list.GetCurSel());
  };
  m_maleCurrent = current(u"DefSAPI Male2", u"DefSAPI Male", m_maleList);
  m_femaleCurrent = current(u"DefSAPI Female2", u"DefSAPI Female", m_femaleList);
  SetDlgItemText(IDC_MALE_CURRENT, m_maleCurrent);
  SetDlgItemText(IDC_FEMALE_CURRENT, m_femaleCurrent);
}

// Returns FALSE only when the Attributes key cannot be opened, which makes OnOK retry under the
// mirror path. Nothing selected, a non-English voice and failed writes all return TRUE.
BOOL CTTSSetDefDlg::WriteDefaultVoice(CComboBox& list, int index, const std::u16string& genderText,
                                      const std::u16string& valueName, const std::u16string& tokensPath) {
  if (list.GetCurSel() < 0 || index < 0 || index >= list.GetCount()) return TRUE;
  const std::u16string token = list.GetLBText(index);
  kv::win32::UniqueRegKey key;
  const std::u16string path = attributesPath(tokensPath, token);
  if (!key.open(HKEY_LOCAL_MACHINE, path, KEY_READ)) {
    if (flags_.verbose) Message(u"Open fail");
    return FALSE;
  }
  const VoiceAttributes voice = ReadVoiceAttributes(key.get(), path);
  if (!voice.english) {
    // Only an English voice can be the English partner.
    Message(u"not Eng Role !");
    return TRUE;
  }
  // The "2" value, holding the token's key name, is written only after the main value succeeded.
  const BOOL stored = CTtsProductKey().WriteString(valueName, voiceValue(voice, flags_.full, genderText)) &&
                      CTtsProductKey().WriteString(valueName + u"2", token);
  if (flags_.verbose && stored) Message(u"OK");
  return TRUE;
}

// Both combos are filled from the same token list, so checking only the female count covers both.
// With "/cust" only the male choice is written, to "DefTTS".
void CTTSSetDefDlg::OnOK() {
  UpdateData(TRUE);
  if (m_femaleList.GetCount() == 0) {
    Message(u"Nothing to set!");
    return;
  }
  auto write = [this](CComboBox& list, const char16_t* gender, const char16_t* value) {
    const int index = list.GetCurSel();
    // The mirror path is tried only when the token's key is missing under the main path.
    if (!WriteDefaultVoice(list, index, gender, value, kTokensPath))
      WriteDefaultVoice(list, index, gender, value, kMirrorTokensPath);
  };
  if (flags_.custom) {
    write(m_maleList, u"Male", u"DefTTS");
  } else {
    write(m_maleList, u"Male", u"DefSAPI Male");
    write(m_femaleList, u"Female", u"DefSAPI Female");
  }
  ShowCurrentSettings();
}

// Uses the token list filled by InitVoiceLists and only the main tokens path. Deleting the "2"
// values makes ShowCurrentSettings fall back to the values just written; a key that cannot be
// opened, or a delete that fails, is skipped silently.
void CTTSSetDefDlg::OnReset() {
  AutoSelectDefaultVoice(true, u"Male", u"DefSAPI Male", kTokensPath);
  AutoSelectDefaultVoice(false, u"Female", u"DefSAPI Female", kTokensPath);
  // The key names of an earlier Update go, so the labels show what Reset
  // chose.
  CTtsProductKey key;
  // The path is opened under HKEY_CURRENT_USER.
  const std::u16string path = key.KeyPath();
  HKEY section = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_WRITE, &section) == ERROR_SUCCESS) {
    RegDeleteValueW(section, u"DefSAPI Male2");
    RegDeleteValueW(section, u"DefSAPI Female2");
    RegCloseKey(section);
  }
  ShowCurrentSettings();
}
