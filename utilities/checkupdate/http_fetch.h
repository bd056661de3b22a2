// One download of a small file over HTTP(S) with libcurl, as the update
// checker makes it: its own agent name, no cached copy anywhere on the way,
// redirects followed, at most `maxBytes` kept (the rest is not read), and a
// time limit for the whole exchange. The proxy comes from the environment
// (http_proxy, https_proxy, no_proxy), the system's configuration here.
#pragma once

#include <cstddef>
#include <string>

struct FetchOptions {
  std::string userAgent;
  long timeoutSeconds = 30;
  std::size_t maxBytes = 4096;
};

struct FetchResult {
  enum class Outcome {
    kReceived,    // an answer of status 2xx; `body` holds what was read
    kNotOpened,   // no answer: no connection, refused, closed, timed out
    kHttpError,   // an answer, but not the file (404, 500...)
    kReadFailed,  // the answer broke off while its body was read
  };
  Outcome outcome = Outcome::kNotOpened;
  long status = 0;  // the HTTP status of the last answer, 0 without one
  bool truncated = false;
  std::string body;
  std::string error;  // libcurl's text for a failure
};

// Only http: and https: addresses are fetched.
FetchResult FetchUrl(const std::string& url, const FetchOptions& options);
