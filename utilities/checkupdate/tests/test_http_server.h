// A small HTTP server on 127.0.0.1 for the update checker's tests, on a
// thread of its own. Each connection gets the answer of the server's mode:
// a status with a body, a redirect, a connection closed before any answer,
// or no answer at all (the connection is held until the server stops).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace checkupdatetest {

class TestHttpServer {
 public:
  enum class Mode { kAnswer, kClose, kSilent };

  TestHttpServer();
  ~TestHttpServer();
  TestHttpServer(const TestHttpServer&) = delete;
  TestHttpServer& operator=(const TestHttpServer&) = delete;

  // Every later connection is answered with this status line's number and
  // body (extra header lines end in CR LF).
  void answer(int status, std::string body, std::string extraHeaders = {});
  // A request for `from` is sent to `to` (302), whatever the mode.
  void redirect(const std::string& from, const std::string& to);
  void closeAtOnce();
  void neverAnswer();

  // "http://127.0.0.1:<port>" + path.
  std::string url(const std::string& path = "/KV_ProductUpdate.ini") const;
  // The requests received (head only), in order.
  std::vector<std::string> requests() const;

 private:
  void serve();
  void handle(int fd);

  int listenFd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  Mode mode_ = Mode::kAnswer;
  int status_ = 200;
  std::string body_;
  std::string extraHeaders_;
  std::map<std::string, std::string> redirects_;
  std::vector<std::string> requests_;
  std::vector<int> held_;
  std::thread thread_;
};

}  // namespace checkupdatetest
