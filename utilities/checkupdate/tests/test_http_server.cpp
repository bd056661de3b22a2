/*
 * Runs a minimal HTTP/1.1 server on the loopback address in a background thread, so tests can
 * point a client at it and then inspect what arrived. The constructor binds a kernel-chosen port
 * and starts serve(), which accepts connections one at a time and passes each to handle().
 * handle() reads the request head, records it, and replies based on the redirect table first and
 * the current mode second. The setters, requests() and handle() share the mode, reply, redirect
 * and request state under lock_, so a test can change the reply while the server runs. The
 * destructor stops the loop, joins the thread and only then closes the connections it held.
 */
#include "utilities/checkupdate/tests/test_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace checkupdatetest {

namespace {

// Gives the reason phrase for the status line; any status not listed gets a generic word, so the
// line is still well formed.
const char* reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

void sendAll(int fd, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    // MSG_NOSIGNAL makes writing to a peer that already hung up fail with an error instead of
    // raising SIGPIPE in the test process.
    const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    // On an error or a zero-byte send it gives up quietly, and the rest of the response is never
    // sent.
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

}  // namespace

TestHttpServer::TestHttpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) throw std::runtime_error("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port, which getsockname then reads back into address.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("bind");
  port_ = ntohs(address.sin_port);
  // The thread starts last, after port_ is set, so url() is usable as soon as the constructor
  // returns.
  thread_ = std::thread([this] { serve(); });
}

TestHttpServer::~TestHttpServer() {
  // serve() checks the flag after each poll of at most 20 ms, but join also waits for any
  // connection handle() is still reading.
  stopping_ = true;
  thread_.join();
  // Connections held in silent mode stay open until now, so a client waiting on them only sees the
  // close here.
  for (int fd : held_) ::close(fd);
  ::close(listenFd_);
}

void TestHttpServer::answer(int status, std::string body, std::string extraHeaders) {
  std::lock_guard g(lock_);
  mode_ = Mode::kAnswer;
  status_ = status;
  body_ = std::move(body);
  extraHeaders_ = std::move(extraHeaders);
}

void TestHttpServer::redirect(const std::string& from, const std::string& to) {
  std::lock_guard g(lock_);
  redirects_[from] = to;
}

void TestHttpServer::closeAtOnce() {
  std::lock_guard g(lock_);
  mode_ = Mode::kClose;
}

void TestHttpServer::neverAnswer() {
  std::lock_guard g(lock_);
  mode_ = Mode::kSilent;
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<std::string> TestHttpServer::requests() const {
  std::lock_guard g(lock_);
  return requests_;
}

void TestHttpServer::serve() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The short timeout is what lets the loop notice stopping_; a timeout and an error both just
    // go round again.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    // Connections are handled on this one thread, one at a time; later ones wait in the listen
    // backlog.
    if (fd >= 0) handle(fd);
  }
}

void TestHttpServer::handle(int fd) {
  // The request's head, up to the blank line.
  std::string request;
  char buffer[1024];
  // Reading stops at the blank line that ends the head, or at 16 KiB; a request body is never
  // read.
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    pollfd p{fd, POLLIN, 0};
    // Two seconds without data end the read, and whatever arrived so far is recorded as the
    // request.
    if (::poll(&p, 1, 2000) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  // The lock is held until the reply is chosen, so each connection sees one consistent mode, reply
  // and redirect table.
  std::lock_guard g(lock_);
  requests_.push_back(request);
  // "GET /path HTTP/1.1"
  const size_t start = request.find(' ') + 1;
  // The path is the text between the first and second spaces: "GET /a HTTP/1.1" gives "/a". With
  // no space at all, find returns npos and start wraps to 0.
  const std::string path = request.substr(start, request.find(' ', start) - start);
  // Redirects match the exact path text and take priority over every mode.
  if (auto moved = redirects_.find(path); moved != redirects_.end()) {
    sendAll(fd,
            "HTTP/1.1 302 Found\r\nLocation: " + moved->second + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    ::close(fd);
    return;
  }
  switch (mode_) {
    case Mode::kClose:
      ::close(fd);
      return;
    case Mode::kSilent:
      // The socket is kept open without a reply; only the destructor closes it.
      held_.push_back(fd);
      return;
    case Mode::kAnswer:
      break;
  }
  std::string response = "HTTP/1.1 " + std::to_string(status_) + " " + reason(status_) + "\r\n";
  response += "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body_.size()) + "\r\n";
  // extraHeaders_ is inserted verbatim, so each of its lines must already end in CR LF;
  // Content-Length counts the bytes of body_.
  response += extraHeaders_ + "Connection: close\r\n\r\n" + body_;
  sendAll(fd, response);
  ::close(fd);
}

}  // namespace checkupdatetest
