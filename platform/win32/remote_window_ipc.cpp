// Requests to windows of other processes over an abstract Unix-domain socket
// per process (see remote_window.h). One request per connection:
//   request  u32 magic, u32 kind, u32 window, u32 message, u64 wParam,
//            u64 lParam, u32 timeout ms, u32 data length, data bytes
//   reply    u32 magic, u32 error (0: done), u64 result
// all little-endian.
#include "platform/win32/remote_window_ipc.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/base/unique_fd.h"
#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/message.h"
#include "platform/win32/remote_window.h"
#include "platform/win32/waiting.h"

namespace kv::win32::remote {
namespace {

constexpr std::uint32_t kRequestMagic = 0x5257564B;  // "KVWR"
constexpr std::uint32_t kReplyMagic = 0x4157564B;    // "KVWA"
// 40 bytes: six 32-bit fields (24) plus two 64-bit fields (16). The reply is two 32-bit fields and
// one 64-bit field, 16 bytes.
constexpr size_t kRequestHeader = 40;
constexpr size_t kReplySize = 16;
// The largest WM_COPYDATA payload. The sender refuses more before connecting, and the server drops
// a longer request without a reply.
constexpr std::uint32_t kMaxData = 16u << 20;
// A request that is not a send is answered at once; this only guards
// against a peer that stopped.
constexpr DWORD kQuickTimeoutMs = 5000;
// Time the sender allows beyond the send's own timeout for the round trip.
constexpr DWORD kSendSlackMs = 2000;

// These values go on the wire. The server casts any received value to Kind, and perform's default
// case rejects unknown ones.
enum class Kind : std::uint32_t { Post = 1, Send = 2, Show = 3, Foreground = 4, Iconic = 5 };

struct Request {
  Kind kind = Kind::Post;
  DWORD window = 0;
  UINT msg = 0;
  std::uint64_t wParam = 0;
  std::uint64_t lParam = 0;
  DWORD timeoutMs = 0;
  std::string data;
};

// The abstract name of a process's socket: no file to leave behind, and it
// disappears with the process.
socklen_t addressOf(DWORD pid, sockaddr_un& address) {
  // The leading zero byte of sun_path, left by the reset below, makes the name abstract. The
  // returned length counts the name without a trailing zero, so client and server must build
  // identical names.
  std::string name = "korvale-windows-" + machineTag() + "-" + std::to_string(pid);
  address = {};
  address.sun_family = AF_UNIX;
  // Leaves room for the leading zero byte in sun_path.
  name = name.substr(0, sizeof address.sun_path - 1);
  std::copy(name.begin(), name.end(), address.sun_path + 1);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

void setTimeout(int fd, int option, DWORD ms) {
  timeval tv{};
  // INFINITE leaves a zero timeval, which for SO_RCVTIMEO and SO_SNDTIMEO means no timeout. For
  // example, 2500 ms gives 2 s and 500000 µs. The setsockopt result is ignored.
  if (ms != INFINITE) {
    tv.tv_sec = ms / 1000;
    tv.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
  }
  setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

bool readExact(int fd, std::string& out, size_t n) {
  out.resize(n);
  size_t done = 0;
  while (done < n) {
    ssize_t r = recv(fd, out.data() + done, n - done, 0);
    if (r < 0 && errno == EINTR) continue;
    // A closed peer (0) or an error, including EAGAIN from a socket timeout, ends the read;
    // request maps EAGAIN to ERROR_TIMEOUT.
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// send() rather than kv::writeAll: a peer that went away must not raise
// SIGPIPE in the host.
bool sendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// Only numbers in this process's top-level list are served, so a request cannot reach a window
// that was never published.
bool isPublishedHere(DWORD number) {
  for (auto& w : localTopLevelWindows())
    if (w.number == number) return true;
  return false;
}

// Runs one request in this process; returns the error code (0: done).
DWORD perform(const Request& r, std::uint64_t& result) {
  if (!isPublishedHere(r.window)) return ERROR_INVALID_WINDOW_HANDLE;
  HWND hwnd = windowFromNumber(r.window);
  auto wParam = static_cast<WPARAM>(r.wParam);
  auto lParam = static_cast<LPARAM>(r.lParam);
  bool ok = true;
  switch (r.kind) {
    case Kind::Post:
      ok = PostMessageW(hwnd, r.msg, wParam, lParam);
      break;
    case Kind::Send: {
      DWORD_PTR answer = 0;
      if (r.msg == WM_COPYDATA) {
        // The structure and its bytes live in this process and in r for the duration of the send.
        // The sender's lParam travels as dwData.
        COPYDATASTRUCT cds{static_cast<ULONG_PTR>(r.lParam), static_cast<DWORD>(r.data.size()),
                           const_cast<char*>(r.data.data())};
        ok =
            SendMessageTimeoutW(hwnd, r.msg, wParam, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, r.timeoutMs, &answer);
      } else if (r.msg == WM_CREATE || r.msg == WM_NCCREATE || r.msg == WM_SETTEXT || r.msg == WM_GETTEXT) {
        return ERROR_INVALID_PARAMETER;
      } else {
        ok = SendMessageTimeoutW(hwnd, r.msg, wParam, lParam, SMTO_NORMAL, r.timeoutMs, &answer);
      }
      result = answer;
      break;
    }
    case Kind::Show:
      // ShowWindow's previous-visibility answer is returned as result, which becomes wasVisible on
      // the sending side.
      result = static_cast<std::uint64_t>(ShowWindow(hwnd, static_cast<int>(r.wParam)));
      break;
    case Kind::Foreground:
      ok = SetForegroundWindow(hwnd);
      break;
    case Kind::Iconic:
      result = static_cast<std::uint64_t>(IsIconic(hwnd));
      break;
    default:
      return ERROR_INVALID_PARAMETER;
  }
  if (ok) return 0;
  DWORD error = GetLastError();
  return error ? error : ERROR_GEN_FAILURE;
}

void serveConnection(int fd) {
  // The descriptor is closed on every return path, including a rejected peer or a bad request.
  const kv::UniqueFd connection(fd);
  ucred peer{};
  socklen_t size = sizeof peer;
  // A peer running as another user is dropped without a reply.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != geteuid()) return;
  // The quick timeouts only bound socket reads and writes, so a stalled peer frees the thread. A
  // send's own wait is limited by r.timeoutMs.
  setTimeout(fd, SO_RCVTIMEO, kQuickTimeoutMs);
  setTimeout(fd, SO_SNDTIMEO, kQuickTimeoutMs);

  std::string header;
  if (!readExact(fd, header, kRequestHeader)) return;
  kv::ByteReader in(header);
  Request r;
  const std::uint32_t magic = in.le32(), kind = in.le32();
  r.window = in.le32();
  r.msg = in.le32();
  r.wParam = in.le64();
  r.lParam = in.le64();
  r.timeoutMs = in.le32();
  const std::uint32_t length = in.le32();
  // The length is checked before reading, so at most kMaxData bytes are allocated for the data.
  if (!in.ok() || magic != kRequestMagic || length > kMaxData || !readExact(fd, r.data, length)) return;
  r.kind = static_cast<Kind>(kind);

  std::uint64_t result = 0;
  DWORD error = perform(r, result);
  std::string reply;
  kv::ByteWriter out(reply);
  out.le32(kReplyMagic);
  out.le32(error);
  out.le64(result);
  sendAll(fd, reply);
}

// Serves forever. Each connection gets a detached thread, so a long send does not hold up other
// requests.
void acceptLoop(int listener) {
  for (;;) {
    int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      kv::diagnosticf("windows", "window request server: %s", std::strerror(errno));
      // Out of descriptors: let the other connections finish first.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      continue;
    }
    std::thread(serveConnection, fd).detach();
  }
}

// The target process is found through the published lists, and the number on the wire is taken
// from the list entry, not from r.window.
bool request(HWND hwnd, const Request& r, DWORD replyTimeoutMs, std::uint64_t& result) {
  PublishedWindow window;
  if (!findWindow(windowNumber(hwnd), window)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  kv::UniqueFd s(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address;
  socklen_t length = addressOf(window.processId, address);
  if (s.get() < 0 || connect(s.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // its process has just ended
    return false;
  }
  // The write uses the quick timeout. The reply waits replyTimeoutMs, which for a send includes
  // the send's own timeout.
  setTimeout(s.get(), SO_SNDTIMEO, kQuickTimeoutMs);
  setTimeout(s.get(), SO_RCVTIMEO, replyTimeoutMs);

  std::string bytes;
  kv::ByteWriter out(bytes);
  out.le32(kRequestMagic);
  out.le32(static_cast<std::uint32_t>(r.kind));
  out.le32(window.number);
  out.le32(r.msg);
  out.le64(r.wParam);
  out.le64(r.lParam);
  out.le32(r.timeoutMs);
  out.le32(static_cast<std::uint32_t>(r.data.size()));
  out.bytes(r.data);
  std::string reply;
  if (!sendAll(s.get(), bytes) || !readExact(s.get(), reply, kReplySize)) {
    // A socket timeout becomes ERROR_TIMEOUT; any other failure is treated as the window's process
    // being gone.
    SetLastError(errno == EAGAIN || errno == EWOULDBLOCK ? ERROR_TIMEOUT : ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  kv::ByteReader in(reply);
  const std::uint32_t magic = in.le32(), error = in.le32();
  result = in.le64();
  if (!in.ok() || magic != kReplyMagic) {
    SetLastError(ERROR_INVALID_DATA);
    return false;
  }
  if (error) {
    SetLastError(error);
    return false;
  }
  return true;
}

}  // namespace

void startServer() {
  static std::once_flag once;
  // A failed setup still completes the call_once, so later calls do not retry.
  std::call_once(once, [] {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address;
    socklen_t length = addressOf(static_cast<DWORD>(getpid()), address);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 32) != 0) {
      kv::diagnosticf("windows", "cannot start the window request server: %s", std::strerror(errno));
      if (fd >= 0) close(fd);
      return;
    }
    // The listening descriptor stays open for the accept thread for the rest of the process.
    std::thread(acceptLoop, fd).detach();
  });
}

bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::uint64_t result = 0;
  // The window field is left 0 here because request fills it in from the published list.
  return request(hwnd, Request{Kind::Post, 0, msg, wParam, static_cast<std::uint64_t>(lParam), 0, {}}, kQuickTimeoutMs,
                 result);
}

bool sendMessage(HWND hwnd, const Message& message, DWORD timeoutMs, LRESULT& result) {
  Request r{Kind::Send,
            0,
            message.msg,
            message.wParam,
            static_cast<std::uint64_t>(message.lParam),
            timeoutMs,
            std::string(message.data.begin(), message.data.end())};
  // Refused before connecting, since the server would drop such a request without a reply.
  if (r.data.size() > kMaxData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Allows kSendSlackMs extra for the round trip, so 1000 ms gives 3000 ms. INFINITE, and any
  // value whose sum would reach or pass INFINITE, waits without limit.
  DWORD replyTimeout =
      timeoutMs == INFINITE || timeoutMs > INFINITE - 1 - kSendSlackMs ? INFINITE : timeoutMs + kSendSlackMs;
  std::uint64_t answer = 0;
  if (!request(hwnd, r, replyTimeout, answer)) return false;
  result = static_cast<LRESULT>(answer);
  return true;
}

bool showWindow(HWND hwnd, int showCmd, BOOL& wasVisible) {
  std::uint64_t result = 0;
  // The show command travels in wParam.
  if (!request(hwnd, Request{Kind::Show, 0, 0, static_cast<std::uint64_t>(showCmd), 0, 0, {}}, kQuickTimeoutMs, result))
    return false;
  wasVisible = result ? TRUE : FALSE;
  return true;
}

bool setForegroundWindow(HWND hwnd) {
  std::uint64_t result = 0;
  return request(hwnd, Request{Kind::Foreground, 0, 0, 0, 0, 0, {}}, kQuickTimeoutMs, result);
}

bool isIconic(HWND hwnd, BOOL& iconic) {
  std::uint64_t result = 0;
  if (!request(hwnd, Request{Kind::Iconic, 0, 0, 0, 0, 0, {}}, kQuickTimeoutMs, result)) return false;
  iconic = result ? TRUE : FALSE;
  return true;
}

}  // namespace kv::win32::remote
