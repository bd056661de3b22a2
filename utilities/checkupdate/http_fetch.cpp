/*
 * Downloads one small file with libcurl's easy interface into a FetchResult. FetchUrl builds a new
 * handle for each call, sends two no-cache headers through HeaderList, and streams the body
 * through onData into a Sink that stops at the byte limit. It then sorts libcurl's code and the
 * HTTP status into a single Outcome. libcurl's global setup runs once per process, before the
 * first handle.
 */
#include "utilities/checkupdate/http_fetch.h"

#include <curl/curl.h>

#include <mutex>

namespace {

struct Sink {
  std::string* body;
  std::size_t maxBytes;
  bool truncated = false;
};

// libcurl's write callback. The chunk is size*count bytes, and room is what the limit still
// allows. Returning fewer bytes than were given makes libcurl abort with CURLE_WRITE_ERROR, which
// FetchUrl counts as a complete read when truncated is set.
std::size_t onData(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const std::size_t bytes = size * count;
  const std::size_t room = sink->maxBytes - sink->body->size();
  if (bytes > room) {
    // The file is longer than one read takes: keep what fits and stop.
    sink->body->append(data, room);
    sink->truncated = true;
    return 0;
  }
  sink->body->append(data, bytes);
  return bytes;
}

// curl_slist freed on every way out.
struct HeaderList {
  curl_slist* list = nullptr;
  ~HeaderList() { curl_slist_free_all(list); }
  // If the append fails, curl_slist_append returns null, and the list built so far is kept.
  void add(const char* line) {
    if (curl_slist* next = curl_slist_append(list, line)) list = next;
  }
};

}  // namespace

FetchResult FetchUrl(const std::string& url, const FetchOptions& options) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  FetchResult result;
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.error = "libcurl cannot start";
    return result;
  }
  Sink sink{&result.body, options.maxBytes};
  HeaderList headers;
  headers.add("Cache-Control: no-cache");
  headers.add("Pragma: no-cache");
  char errorText[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, options.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, options.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.timeoutSeconds);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onData);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode rc = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  curl_easy_cleanup(curl);

  result.truncated = sink.truncated;
  // Example: a 10023-byte file with maxBytes 4096 keeps 4096 bytes and ends in CURLE_WRITE_ERROR
  // with truncated set, so it still counts as complete.
  const bool complete = rc == CURLE_OK || (rc == CURLE_WRITE_ERROR && sink.truncated);
  if (!complete) result.error = errorText[0] ? errorText : curl_easy_strerror(rc);
  // Status 0 means no answer arrived, whatever rc says. Only a 2xx answer can become kReceived.
  if (result.status == 0) {
    result.outcome = FetchResult::Outcome::kNotOpened;
  } else if (result.status < 200 || result.status > 299) {
    result.outcome = FetchResult::Outcome::kHttpError;
  } else {
    result.outcome = complete ? FetchResult::Outcome::kReceived : FetchResult::Outcome::kReadFailed;
  }
  // Callers get a body only with kReceived, so an error page or a broken-off body is never passed
  // on.
  if (result.outcome != FetchResult::Outcome::kReceived) result.body.clear();
  return result;
}
