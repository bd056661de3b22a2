// The update checker's settings for the run, read once at start from the
// suite settings file (KV_Suite_Cfg.ini in the "Reg" folder of the program
// folder), the installed build below HKEY_LOCAL_MACHINE and the command line.
//
// Keys of the suite settings file:
//   [Product] ProductName, Version, Root, Section
//   [URL]     DownloadURL   the download page
//   [Update]  URL           the update file
//             BetaURL       the beta update file ("/beta")
//             Timeout       seconds one check may take (default 30)
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"
#include "utilities/settings/ini_file.h"

struct CUpdateSettings {
  static constexpr char16_t kDefaultProductName[] = u"KV-R Application";
  static constexpr char16_t kDefaultDownloadUrl[] = u"http://www.korvale.com/DOWNLOAD/software.asp";
  static constexpr char16_t kDefaultUpdateUrl[] = u"http://update.korvale.com/DOWNLOAD/Sonaline/KV_ProductUpdate.ini";
  static constexpr char16_t kDefaultBetaUrl[] =
      u"http://update.korvale.com/DOWNLOAD/Sonaline/KV_ProductUpdate-beta.ini";
  static constexpr int kDefaultTimeoutSeconds = 30;
  // The shell's first tray record holds a tip of this many characters.
  static constexpr size_t kTrayTipChars = 63;

  CIniFile checkerFile;  // data folder + "KV_CheckUpdate.ini"
  std::u16string dataFolder;
  std::u16string productName;
  std::u16string productVersion;
  std::u16string trayTip;
  std::u16string downloadUrl;
  std::u16string updateUrl;
  std::u16string betaUrl;
  std::u16string installedBuild;
  std::u16string localCopy;
  int timeoutSeconds = kDefaultTimeoutSeconds;
  bool silent = false;
  bool noConnectionTest = false;
};

// The program's settings (one per process).
CUpdateSettings& UpdateSettings();
// The suite settings file (the same object CProductRegistry reads).
CIniFile& SuiteSettingsFile();

// Reads the settings: `suiteSettings` is the path of KV_Suite_Cfg.ini,
// `dataFolder` the folder of the checker's own files (ending in "\", or
// empty for the Windows folder). Flags are reset.
void LoadUpdateSettings(std::u16string_view suiteSettings, std::u16string_view dataFolder);
// Where the installation puts them: the program folder's
// "Reg\KV_Suite_Cfg.ini" and C:\ProgramData\Korvale\.
void LoadInstalledUpdateSettings();

// The switches: for each token the first of "/s", "/nac", "/beta" that it
// contains (case as written).
void ApplyCommandLine(std::u16string_view commandLine);
