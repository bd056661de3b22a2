// CUpdateCheck: one check for a newer build. It downloads the published
// update file into the local copy, reads the newest build from it
// ([LRC_AP] Ver) and compares it with the installed build; the outcome is
// its result and one of four callbacks, which a program overrides to tell
// the user. CDlgUpdateCheck (check_update_dlg.h) is the dialog's.
#pragma once

#include <string>

#include "platform/win32/types.h"

class CUpdateCheck {
 public:
  // Results of Check.
  static constexpr int kNewer = 1;
  static constexpr int kUpToDate = 0;
  static constexpr int kFailed = -1;
  static constexpr int kNotStored = -2;
  static constexpr char kUserAgent[] = "KV-R update process";
  static constexpr size_t kMaxBytes = 4096;

  virtual ~CUpdateCheck() = default;

  // 1 newer (OnNewVersion), 0 up to date (OnUpToDate), -1 nothing usable
  // came (OnConnectFailed when no answer or an empty one came; no callback
  // when the answer broke off), -2 the file was not obtained: the server
  // answered with an error status, or the local copy could not be written
  // (OnDownloadFailed). Uses UpdateSettings().
  virtual int Check(const std::u16string& address);
  // Check with the text of a string resource.
  virtual int CheckResourceUrl(UINT id);

  virtual void OnConnectFailed();
  virtual void OnDownloadFailed();
  virtual void OnUpToDate(const std::u16string& version);
  virtual void OnNewVersion(const std::u16string& version);

  // The program's own version (its version resource on Windows): false
  // when it cannot be read.
  static bool GetOwnFileVersion(DWORD& high, DWORD& low);
};
