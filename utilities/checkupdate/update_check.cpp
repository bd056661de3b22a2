/*
 * Performs one update check: fetches the published file, stores it as the local copy, reads the
 * newest build from that copy and compares it with the installed build. Check() turns each fetch
 * outcome into a result code and at most one callback. It writes the body to disk before reading
 * it back, so the comparison uses exactly what was stored. The timeout, the local copy's path and
 * the installed build all come from UpdateSettings(), so the settings must be loaded before
 * Check() is called. A wait cursor is shown for the whole call, callbacks included.
 */
#include "utilities/checkupdate/update_check.h"

#include "platform/base/atomic_file.h"
#include "platform/base/diagnostics.h"
#include "platform/ui/core/resources.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message_box.h"
#include "platform/win32/paths.h"
#include "shared/path_helpers.h"
#include "utilities/checkupdate/http_fetch.h"
#include "utilities/checkupdate/update_settings.h"
#include "utilities/checkupdate/version_compare.h"

namespace {

// The program's version, 1.0.0.1.
constexpr DWORD kOwnVersionHigh = 0x00010000;
constexpr DWORD kOwnVersionLow = 0x00000001;

// The wait cursor while it lives.
class WaitCursor {
 public:
  // SetCursor returns the cursor it replaces, and that cursor is kept so the destructor can
  // restore it.
  WaitCursor() : previous_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  // When no cursor was set before, the arrow is shown instead of none.
  ~WaitCursor() { SetCursor(previous_ ? previous_ : LoadCursorW(nullptr, IDC_ARROW)); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

}  // namespace

// Returns the fixed constants and is always true, so the failure branch in Check is never taken
// here.
bool CUpdateCheck::GetOwnFileVersion(DWORD& high, DWORD& low) {
  high = kOwnVersionHigh;
  low = kOwnVersionLow;
  return true;
}

// Loads the address from a string resource; an empty string is passed on to Check unchanged.
int CUpdateCheck::CheckResourceUrl(UINT id) { return Check(kv::ui::loadString(id)); }

int CUpdateCheck::Check(const std::u16string& address) {
  DWORD high = 0, low = 0;
  if (!GetOwnFileVersion(high, low)) return kFailed;
  // The cursor lives until Check returns, so it is still the wait cursor while any callback's
  // message box is up.
  WaitCursor wait;
  CUpdateSettings& settings = UpdateSettings();

  FetchOptions options;
  options.userAgent = kUserAgent;
  options.timeoutSeconds = settings.timeoutSeconds;
  // The body is capped at kMaxBytes, 4096 bytes.
  options.maxBytes = kMaxBytes;
  const FetchResult fetched = FetchUrl(kv::win32::toUtf8(address), options);
  switch (fetched.outcome) {
    case FetchResult::Outcome::kNotOpened:
      kv::diagnostic("update", kv::win32::toUtf8(address) + ": " + fetched.error);
      OnConnectFailed();
      return kFailed;
    case FetchResult::Outcome::kHttpError:
      // An error page is not the update file: the local copy stays as it was.
      kv::diagnostic("update", kv::win32::toUtf8(address) + ": HTTP status " + std::to_string(fetched.status));
      OnDownloadFailed();
      return kNotStored;
    // An answer that broke off is only logged: there is no callback, and the local copy is left
    // untouched.
    case FetchResult::Outcome::kReadFailed:
      kv::diagnostic("update", kv::win32::toUtf8(address) + ": " + fetched.error);
      return kFailed;
    case FetchResult::Outcome::kReceived:
      break;
  }
  // A successful answer with an empty body is treated like no connection, and nothing is written.
  if (fetched.body.empty()) {
    OnConnectFailed();
    return kFailed;
  }
  const auto localCopy = kv::win32::hostPath(settings.localCopy);
  std::string message;
  // A failed write is only logged; what decides the result is whether the file exists afterwards.
  if (!kv::writeFileAtomically(localCopy, fetched.body, kv::FileAccess::Default, nullptr, &message))
    kv::diagnostic("update", "cannot write " + localCopy.string() + ": " + message);
  if (!FileExists(settings.localCopy)) {
    OnDownloadFailed();
    return kNotStored;
  }

  // The build is read back from the stored copy, not from the body in memory.
  CIniFile copy;
  copy.SetPath(settings.localCopy);
  std::u16string published;
  copy.ReadString(u"LRC_AP", u"Ver", published);
  if (IsNewerBuild(published, settings.installedBuild)) {
    std::u16string version;
    SuiteSettingsFile().ReadString(u"Product", u"Version", version);
    // The message text is the suite's product version, a dot and the published build: "3.1" and
    // "20261213" give "3.1.20261213".
    OnNewVersion(version + u"." + published);
    return kNewer;
  }
  if (published.empty()) {
    // What was received holds no build: the copy says so.
    const std::u16string noData = u"No Data";
    // Overwrites the copy with the UTF-16 code units of "No Data" as raw bytes, 2 per character
    // (14 bytes); the write's result is ignored.
    kv::writeFileAtomically(localCopy,
                            std::string_view(reinterpret_cast<const char*>(noData.data()), noData.size() * 2));
  }
  // productVersion already ends with the installed build, which LoadUpdateSettings appends.
  OnUpToDate(settings.productVersion);
  return kUpToDate;
}

// The default callbacks just show an OK box; the functions are virtual so a program can override
// them.
void CUpdateCheck::OnConnectFailed() { MessageBoxW(nullptr, u"", nullptr, MB_OK); }
void CUpdateCheck::OnDownloadFailed() { MessageBoxW(nullptr, u"", nullptr, MB_OK); }
void CUpdateCheck::OnUpToDate(const std::u16string&) { MessageBoxW(nullptr, u"", nullptr, MB_OK); }
void CUpdateCheck::OnNewVersion(const std::u16string&) { MessageBoxW(nullptr, u"", nullptr, MB_OK); }
