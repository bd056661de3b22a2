/*
 * Holds the checker's settings in one object per process and fills it for the run.
 * LoadUpdateSettings resets that object, then reads the suite settings file, reads the installed
 * build from the registry, builds the tray tip and version text, creates the data folders and
 * picks the local copy's path. ApplyCommandLine then sets the switch flags and may swap in the
 * beta URL. Because loading resets every field, flags included, it must run before
 * ApplyCommandLine.
 */
#include "utilities/checkupdate/update_settings.h"

#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"
#include "shared/cmd_line_args.h"
#include "utilities/settings/reg_key_reader.h"

CUpdateSettings& UpdateSettings() {
  // The object is allocated once and never deleted, so the reference stays valid even while static
  // objects are being destroyed.
  static CUpdateSettings* settings = new CUpdateSettings;
  return *settings;
}

CIniFile& SuiteSettingsFile() { return CProductRegistry::SuiteSettings(); }

void LoadUpdateSettings(std::u16string_view suiteSettings, std::u16string_view dataFolder) {
  CUpdateSettings& s = UpdateSettings();
  // The reset keeps a second load from leaving any value from the first, switches included.
  s = CUpdateSettings{};
  CIniFile& suite = SuiteSettingsFile();
  suite.SetPath(suiteSettings);
  s.dataFolder = dataFolder;
  // dataFolder is expected to end in a backslash, because file names are appended to it without a
  // separator.
  s.checkerFile.SetPath(s.dataFolder + u"KV_CheckUpdate.ini");

  suite.ReadString(u"Product", u"ProductName", s.productName, CUpdateSettings::kDefaultProductName);
  suite.ReadString(u"Product", u"Version", s.productVersion);
  suite.ReadString(u"URL", u"DownloadURL", s.downloadUrl, CUpdateSettings::kDefaultDownloadUrl);
  suite.ReadString(u"Update", u"URL", s.updateUrl, CUpdateSettings::kDefaultUpdateUrl);
  suite.ReadString(u"Update", u"BetaURL", s.betaUrl, CUpdateSettings::kDefaultBetaUrl);
  s.timeoutSeconds = suite.ReadInt(u"Update", u"Timeout", CUpdateSettings::kDefaultTimeoutSeconds);
  // A zero or negative timeout, as well as a missing one, ends up as the default of 30 seconds.
  if (s.timeoutSeconds <= 0) s.timeoutSeconds = CUpdateSettings::kDefaultTimeoutSeconds;

  s.trayTip = s.productName;
  CProductRegistry product(HKEY_LOCAL_MACHINE);
  product.Reload(u"Build");
  product.ReadString(u"Ver", s.installedBuild, {}, 255);
  // With no installed build, the tip and the version stay as they were read.
  if (!s.installedBuild.empty()) {
    // For example, name "X" and build "20261213" give the tip "X.20261213"; the version text gets
    // the same suffix.
    s.trayTip += u"." + s.installedBuild;
    s.productVersion += u"." + s.installedBuild;
  }
  // The shell shows at most this much of a tip.
  if (s.trayTip.size() > CUpdateSettings::kTrayTipChars) s.trayTip.resize(CUpdateSettings::kTrayTipChars);

  if (!s.dataFolder.empty()) {
    // The data folder itself, then its "File" folder.
    const std::u16string data = s.dataFolder.substr(0, s.dataFolder.size() - 1);
    CreateDirectoryW(data.c_str(), nullptr);
    const std::u16string files = s.dataFolder + u"File";
    CreateDirectoryW(files.c_str(), nullptr);
    s.localCopy = files + u"\\KV_ProductUpdate.ini";
  } else {
    // With no data folder, the copy goes in the Windows folder, using a literal path when that
    // folder cannot be looked up.
    s.localCopy = kv::win32::specialFolderPath(CSIDL_WINDOWS).value_or(u"C:\\Windows") + u"\\KV_ProductUpdate.ini";
  }
}

void LoadInstalledUpdateSettings() {
  const std::u16string program = kv::win32::windowsPath(kv::win32::programFolder());
  const std::u16string data = kv::win32::specialFolderPath(CSIDL_COMMON_APPDATA).value_or(u"C:\\ProgramData");
  // The data path ends in a backslash, as LoadUpdateSettings expects.
  LoadUpdateSettings(program + u"\\Reg\\KV_Suite_Cfg.ini", data + u"\\Korvale\\");
}

void ApplyCommandLine(std::u16string_view commandLine) {
  CUpdateSettings& s = UpdateSettings();
  CCmdLineArgs args(0);
  const int count = args.Parse(commandLine, u' ');
  for (int i = 0; i < count; ++i) {
    // The else-if chain sets at most one switch per token, checked in the order /s, /nac, /beta.
    // "/beta" copies betaUrl, so it depends on the settings having been loaded first.
    if (args.Find(u"/s", i))
      s.silent = true;
    else if (args.Find(u"/nac", i))
      s.noConnectionTest = true;
    else if (args.Find(u"/beta", i))
      s.updateUrl = s.betaUrl;
  }
}
