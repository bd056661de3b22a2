// The voice setter over a registry of voice tokens (English and Chinese,
// one to be skipped, ones with missing attributes): what "/s", "/full",
// Update, "/cust" and Reset write below the suite's section, exactly, and
// what the dialog shows.
#include <gtest/gtest.h>

#include <QTimer>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/ui/core/application.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"
#include "platform/win32/special_folders.h"
#include "utilities/ttssetdef/tts_set_def_dlg.h"

namespace {

namespace fs = std::filesystem;
using Values = std::map<std::u16string, std::u16string>;

// The tokens key in .reg script form; token names are appended after the trailing backslash.
constexpr char kTokens[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\";
// The section named by the settings file that SetUp writes, below HKEY_CURRENT_USER.
constexpr char16_t kSection[] = u"Software\\Korvale\\Sonaline V3";

// Prepends the .reg header and fails the test with the importer's message when the script is
// refused.
void importRegistry(const std::string& script) {
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n\n" + script, &error)) << error;
}

// A token's Attributes; an empty text leaves the value out.
std::string token(const std::string& name, const std::string& voice, const std::string& language,
                  const std::string& gender, const char* tokens = kTokens) {
  // Each token becomes a section for its Attributes subkey, holding only the values given
  // non-empty.
  std::string s = "[" + std::string(tokens) + name + "\\Attributes]\n";
  if (!voice.empty()) s += "\"Name\"=\"" + voice + "\"\n";
  if (!language.empty()) s += "\"Language\"=\"" + language + "\"\n";
  if (!gender.empty()) s += "\"Gender\"=\"" + gender + "\"\n";
  // The blank line ends the section, so several token texts can be joined into one script.
  return s + "\n";
}

// Every value below the suite's section.
Values sectionValues() {
  Values values;
  HKEY key = nullptr;
  // A missing section gives an empty map, which is what the "nothing written" checks compare with.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kSection, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    WCHAR name[256];
    DWORD nameSize = 256;
    WCHAR data[512] = {};
    // One WCHAR less than the zeroed buffer, so data stored without a terminator still ends: 1022
    // of 1024 bytes.
    DWORD dataSize = sizeof data - 2;
    DWORD type = 0;
    if (RegEnumValueW(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<LPBYTE>(data), &dataSize) !=
        ERROR_SUCCESS)
      break;
    // Every value the setter writes must be REG_SZ.
    EXPECT_EQ(type, REG_SZ);
    // The data as stored, read back terminated.
    values[std::u16string(name, nameSize)] = std::u16string(data);
  }
  RegCloseKey(key);
  return values;
}

class TtsSetDefTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::ui::startApp();
    RegisterTtsSetDefResources();
    // Clears earlier values so each test starts with nothing saved.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSection);
    // Two 404 tokens, a 409 female with two languages, a 409 male, a token expected to be skipped,
    // one without Language and one without Name.
    importRegistry(token("KV Arden", "KV Arden", "404", "Male") + token("KV Gilda", "KV Gilda", "404", "Female") +
                   token("MS Mary", "Microsoft Mary", "409;809", "Female") +
                   token("MS Mike", "Microsoft Mike", "409", "Male") +
                   token("MS SampleTTS", "Sample TTS", "409", "Male") + token("Voice NoLang", "Lost", "", "Female") +
                   token("Voice NoName", "", "409", "Male"));
    // The installation's suite settings, found from the current folder.
    const std::u16string program = u"C:\\Program Files\\Korvale";
    const fs::path reg = kv::win32::hostPath(program + u"\\Reg");
    fs::create_directories(reg);
    std::ofstream(reg / "KV_Suite_Cfg.ini", std::ios::binary) << "[Product]\r\nSection=Sonaline V3\r\n";
    // With the current folder here, CTtsProductKey finds Reg\KV_Suite_Cfg.ini first and uses the
    // section that kSection names.
    ASSERT_TRUE(SetCurrentDirectoryW(program.c_str()));
  }

  // Runs the dialog with `flags`; `act` runs once it is up, then it closes.
  void runDialog(SetDefFlags flags, const std::function<void(CTTSSetDefDlg&)>& act) {
    CTTSSetDefDlg dialog(flags);
    // Both timers fire inside DoModal's loop. This one runs the checks first, then posts the
    // cancel so it is handled after `act` returns.
    QTimer::singleShot(0, [&] {
      act(dialog);
      dialog.PostMessage(WM_COMMAND, IDCANCEL);
    });
    // Ends a dialog that never closes with -2, so the expectation below fails instead of the test
    // hanging.
    QTimer::singleShot(20000, [&] { dialog.EndDialog(-2); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }

  // The texts in list order, which the expectations compare exactly.
  static std::vector<std::u16string> items(CComboBox& list) {
    std::vector<std::u16string> texts;
    for (int i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetLBText(i));
    return texts;
  }
  static void select(CComboBox& list, const std::u16string& text) {
    // Searches the whole list for an exact match and stops the test, naming the text, when it is
    // absent.
    const int index = list.FindStringExact(-1, text);
    ASSERT_GE(index, 0) << kv::win32::toUtf8(text);
    list.SetCurSel(index);
  }

  // Records the message boxes shown during a test so they can be counted and read.
  kv::win32::MessageBoxRecorder boxes_;
};

TEST_F(TtsSetDefTest, SilentRunWritesTheFirstEnglishVoices) {
  struct Case {
    const char16_t* switches;
    Values values;
  };
  // "/s" writes only the Name attribute; adding "/full" writes Language and Gender too, the
  // two-language token's being stored as 409.
  const Case cases[] = {
      {u"/s", {{u"DefSAPI Male", u"Name=Microsoft Mike"}, {u"DefSAPI Female", u"Name=Microsoft Mary"}}},
      {u"/full /s",
       {{u"DefSAPI Male", u"Name=Microsoft Mike;Language=409;Gender=Male"},
        {u"DefSAPI Female", u"Name=Microsoft Mary;Language=409;Gender=Female"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.switches));
    // Cleared for each case, so the second case cannot pass on the first one's values.
    RegDeleteTreeW(HKEY_CURRENT_USER, kSection);
    const SetDefFlags flags = ParseSetDefFlags(c.switches);
    ASSERT_TRUE(flags.silent);
    CTTSSetDefDlg(flags).SilentAutoSelect();
    EXPECT_EQ(sectionValues(), c.values);
  }
  // A silent run shows no message box.
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(TtsSetDefTest, SilentRunWithoutAnEnglishFemaleVoiceWritesTheMaleOnly) {
  // With the only 409 female token gone, the female value is not written; the female token without
  // Language is not taken.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MS Mary");
  CTTSSetDefDlg(ParseSetDefFlags(u"/s")).SilentAutoSelect();
  EXPECT_EQ(sectionValues(), (Values{{u"DefSAPI Male", u"Name=Microsoft Mike"}}));
}

TEST_F(TtsSetDefTest, SwitchesAreFoundInsideTokensWithTheirCase) {
  const SetDefFlags a = ParseSetDefFlags(u"/poweruser /silent");
  EXPECT_TRUE(a.verbose);
  EXPECT_TRUE(a.silent);
  // Upper-case switches are not recognised, so only "/full" takes effect.
  const SetDefFlags b = ParseSetDefFlags(u"/S /CUST /full");
  EXPECT_FALSE(b.silent);
  EXPECT_FALSE(b.custom);
  EXPECT_TRUE(b.full);
}

TEST_F(TtsSetDefTest, DialogListsTheTokensAndPreselectsTheFirstEnglishOfEachGender) {
  runDialog({}, [&](CTTSSetDefDlg& d) {
    // Listed by token key name, not by the Name attribute; the token to be skipped is absent from
    // both lists.
    const std::vector<std::u16string> all = {u"KV Arden", u"KV Gilda",     u"MS Mary",
                                             u"MS Mike",  u"Voice NoLang", u"Voice NoName"};
    EXPECT_EQ(items(d.m_maleList), all);
    EXPECT_EQ(items(d.m_femaleList), all);
    EXPECT_EQ(d.m_maleList.GetLBText(d.m_maleList.GetCurSel()), u"MS Mike");
    EXPECT_EQ(d.m_femaleList.GetLBText(d.m_femaleList.GetCurSel()), u"MS Mary");
    // Nothing saved yet: the labels show the lists' choices.
    EXPECT_EQ(d.GetDlgItemText(IDC_MALE_CURRENT), u"MS Mike");
    EXPECT_EQ(d.GetDlgItemText(IDC_FEMALE_CURRENT), u"MS Mary");
  });
  // Opening and cancelling writes nothing.
  EXPECT_TRUE(sectionValues().empty());
}

TEST_F(TtsSetDefTest, UpdateWritesTheChosenVoicesAndTheirTokenNames) {
  runDialog(ParseSetDefFlags(u"/full"), [&](CTTSSetDefDlg& d) {
    // This token has no Name attribute; the expected Name below is its Attributes key path.
    select(d.m_maleList, u"Voice NoName");
    select(d.m_femaleList, u"MS Mary");
    // SendMessage is handled before it returns, so the labels can be checked right after Update;
    // the dialog stays open.
    d.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(d.GetDlgItemText(IDC_MALE_CURRENT), u"Voice NoName");
    EXPECT_EQ(d.GetDlgItemText(IDC_FEMALE_CURRENT), u"MS Mary");
  });
  // Each gender gets its description value and a "2" value holding the token key name.
  EXPECT_EQ(sectionValues(),
            (Values{{u"DefSAPI Male",
                     u"Name=SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\Voice NoName\\Attributes;Language=409;"
                     u"Gender=Male"},
                    {u"DefSAPI Male2", u"Voice NoName"},
                    {u"DefSAPI Female", u"Name=Microsoft Mary;Language=409;Gender=Female"},
                    {u"DefSAPI Female2", u"MS Mary"}}));
  EXPECT_EQ(boxes_.count(), 0u);

  // A new start selects the saved choices.
  runDialog({}, [&](CTTSSetDefDlg& d) {
    // The saved token names select the same entries when the dialog starts again.
    EXPECT_EQ(d.m_maleList.GetLBText(d.m_maleList.GetCurSel()), u"Voice NoName");
    EXPECT_EQ(d.m_femaleList.GetLBText(d.m_femaleList.GetCurSel()), u"MS Mary");
  });
}

TEST_F(TtsSetDefTest, AVoiceThatIsNotEnglishOrHasNoLanguageIsNotStored) {
  // The verbose switch makes every refusal show a box.
  runDialog(ParseSetDefFlags(u"/poweruser"), [&](CTTSSetDefDlg& d) {
    select(d.m_maleList, u"KV Arden");
    select(d.m_femaleList, u"Voice NoLang");
    d.SendMessage(WM_COMMAND, IDOK);
  });
  EXPECT_TRUE(sectionValues().empty());
  // One refusal box per gender, and nothing stored for either choice.
  ASSERT_EQ(boxes_.count(), 2u);
  for (const auto& box : boxes_.boxes()) EXPECT_EQ(box.text, u"not Eng Role !");

  // With the verbose switch an English choice says "OK".
  kv::win32::MessageBoxRecorder boxes;
  // The preselected English voices are stored: four values, and the first box says "OK".
  runDialog(ParseSetDefFlags(u"/poweruser"), [&](CTTSSetDefDlg& d) { d.SendMessage(WM_COMMAND, IDOK); });
  ASSERT_EQ(boxes.count(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, u"OK");
  EXPECT_EQ(sectionValues().size(), 4u);
}

TEST_F(TtsSetDefTest, CustomUpdateWritesOnlyDefTTS) {
  // With "/cust" only the male list is used, here holding a female token.
  runDialog(ParseSetDefFlags(u"/cust"), [&](CTTSSetDefDlg& d) {
    select(d.m_maleList, u"MS Mary");
    d.SendMessage(WM_COMMAND, IDOK);
  });
  // Only DefTTS and its token name are written, and no gender values.
  EXPECT_EQ(sectionValues(), (Values{{u"DefTTS", u"Name=Microsoft Mary"}, {u"DefTTS2", u"MS Mary"}}));
}

TEST_F(TtsSetDefTest, ResetWritesTheFirstEnglishVoicesAndForgetsTheChosenTokens) {
  runDialog({}, [&](CTTSSetDefDlg& d) {
    select(d.m_maleList, u"Voice NoName");
    d.SendMessage(WM_COMMAND, IDOK);
    EXPECT_EQ(d.GetDlgItemText(IDC_MALE_CURRENT), u"Voice NoName");
    // Sent as the button's own notification, with its id, BN_CLICKED and its window handle.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESET, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, IDC_RESET)));
    // After Reset the labels show Name attributes rather than the token names chosen before.
    EXPECT_EQ(d.GetDlgItemText(IDC_MALE_CURRENT), u"Microsoft Mike");
    EXPECT_EQ(d.GetDlgItemText(IDC_FEMALE_CURRENT), u"Microsoft Mary");
  });
  // Reset rewrites the two Name values and leaves no "2" values behind.
  EXPECT_EQ(sectionValues(),
            (Values{{u"DefSAPI Male", u"Name=Microsoft Mike"}, {u"DefSAPI Female", u"Name=Microsoft Mary"}}));
}

TEST_F(TtsSetDefTest, AVoiceOnlyInTheMirrorPathIsWrittenFromThere) {
  // Listed from the plain path, but its attributes live in the mirror.
  importRegistry("[" + std::string(kTokens) + "Mirrored]\n\n" +
                 token("Mirrored", "Mirror Voice", "409", "Female",
                       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Wow6432Node\\Microsoft\\Speech\\Voices\\Tokens\\"));
  // The token is listed from the plain path, so it can be selected even though its attributes are
  // only in the mirror.
  runDialog({}, [&](CTTSSetDefDlg& d) {
    select(d.m_femaleList, u"Mirrored");
    d.SendMessage(WM_COMMAND, IDOK);
  });
  const Values values = sectionValues();
  EXPECT_EQ(values.at(u"DefSAPI Female"), u"Name=Mirror Voice");
  EXPECT_EQ(values.at(u"DefSAPI Female2"), u"Mirrored");
}

TEST_F(TtsSetDefTest, NoTokensMeansNothingToSet) {
  // With no tokens at all, both lists are empty.
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens");
  runDialog({}, [&](CTTSSetDefDlg& d) {
    EXPECT_EQ(d.m_femaleList.GetCount(), 0);
    d.SendMessage(WM_COMMAND, IDOK);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_RESET, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(d, IDC_RESET)));
  });
  // Update and Reset together show a single box.
  ASSERT_EQ(boxes_.count(), 1u);
  EXPECT_EQ(boxes_.boxes()[0].text, u"Nothing to set!");
  EXPECT_TRUE(sectionValues().empty());
}

TEST_F(TtsSetDefTest, AnIndexPastTheListWritesNothing) {
  runDialog({}, [&](CTTSSetDefDlg& d) {
    const int count = d.m_maleList.GetCount();
    // Both an index one past the end and -1 return true and write nothing.
    EXPECT_TRUE(d.WriteDefaultVoice(d.m_maleList, count, u"Male", u"DefSAPI Male", kTokensPath));
    EXPECT_TRUE(d.WriteDefaultVoice(d.m_maleList, -1, u"Male", u"DefSAPI Male", kTokensPath));
  });
  EXPECT_TRUE(sectionValues().empty());
}

}  // namespace
