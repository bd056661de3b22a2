// KV_TTSSetDef's dialog: chooses the installed English voices that serve as
// the suite's default male and female English voices and stores them below
// CTtsProductKey: "DefSAPI Male" and "DefSAPI Female" ("Name=<voice>", or
// with "/full" "Name=<voice>;Language=409;Gender=<gender>"), and beside each
// the chosen token's key name in the value of the same name followed by
// "2"; with "/cust" only "DefTTS" and "DefTTS2" from the male list. Voices
// are the SAPI tokens in the registry, read straight from their
// "Attributes" keys.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/mfc/controls.h"
#include "platform/win32/registry.h"
#include "shared/ui/bkgnd_dialog.h"

constexpr UINT IDD_TTSSETDEF_DIALOG = 102;
constexpr int IDC_MALE_LIST = 1000;
constexpr int IDC_FEMALE_LIST = 1001;
constexpr int IDC_MALE_CURRENT = 1008;
constexpr int IDC_FEMALE_CURRENT = 1007;
constexpr int IDC_MALE_CURRENT_LABEL = 1004;
constexpr int IDC_FEMALE_CURRENT_LABEL = 1005;
constexpr int IDC_RESET = 3;

inline constexpr char16_t kTokensPath[] = u"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens";
inline constexpr char16_t kMirrorTokensPath[] = u"SOFTWARE\\Wow6432Node\\Microsoft\\Speech\\Voices\\Tokens";

// The program's switches.
struct SetDefFlags {
  bool verbose = false;  // "/poweruser"
  bool silent = false;   // "/s"
  bool custom = false;   // "/cust"
  bool full = false;     // "/full"
};
SetDefFlags ParseSetDefFlags(std::u16string_view commandLine);

// What a token's "Attributes" key says.
struct VoiceAttributes {
  bool english = false;
  bool male = false;
  std::u16string name;
  std::u16string language;  // "409" for an English voice
};

void RegisterTtsSetDefResources();

class CTTSSetDefDlg : public CBkgndDialog {
 public:
  explicit CTTSSetDefDlg(SetDefFlags flags = {}, CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
  void OnReset();
  void OnDestroy();
  void OnSysCommand(UINT id, LPARAM lParam);
  HBRUSH OnCtlColor(HDC dc, HWND window, UINT kind);

  void EnumVoiceTokens(const std::u16string& tokensPath);
  static VoiceAttributes ReadVoiceAttributes(HKEY attributes, const std::u16string& keyPath);
  void AutoSelectDefaultVoice(bool male, const std::u16string& genderText, const std::u16string& valueName,
                              const std::u16string& tokensPath);
  void SilentAutoSelect();
  void InitVoiceLists();
  void FillCombo(CComboBox& list);
  void PreselectGender(CComboBox& list, bool male);
  void ShowCurrentSettings();
  BOOL WriteDefaultVoice(CComboBox& list, int index, const std::u16string& genderText, const std::u16string& valueName,
                         const std::u16string& tokensPath);
  void FreeTokenList() { m_tokenNames.clear(); }

  const std::vector<std::u16string>& TokenNames() const { return m_tokenNames; }

  CComboBox m_maleList;
  CComboBox m_femaleList;
  std::u16string m_maleCurrent;
  std::u16string m_femaleCurrent;

  KV_DECLARE_MESSAGE_MAP()

 private:
  // The token of that name below `tokensPath` when it is English and of
  // that gender.
  bool TokenMatches(const std::u16string& tokensPath, const std::u16string& token, bool male,
                    VoiceAttributes* attributes = nullptr) const;
  void Message(const char16_t* text);

  SetDefFlags flags_;
  std::vector<std::u16string> m_tokenNames;
  HICON icon_ = nullptr;
};
