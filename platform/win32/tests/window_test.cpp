// The window table: classes, creation and destruction messages, handles that
// die, window data, properties, finding and enumerating, show state, hosts.
#include <gtest/gtest.h>

#include <unistd.h>
#include <set>
#include <string>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/tests/test_window.h"

namespace {

using kvtest::Handler;
using kvtest::makeWindow;

// Records the messages a window receives, by name where the test cares.
struct Recorder {
  // Each entry pairs a window with one of the four creation or destruction messages, in arrival
  // order.
  std::vector<std::pair<HWND, UINT>> log;
  // The handler captures this, so a Recorder must stay put while a window holds its handler's
  // address; it returns nullopt so every message still reaches DefWindowProcW.
  Handler handler = [this](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_NCCREATE || msg == WM_CREATE || msg == WM_DESTROY || msg == WM_NCDESTROY) log.emplace_back(h, msg);
    return std::nullopt;
  };
};

// Makes a 10 by 10 window of the test class with no parent, or owned by owner; handler travels as
// creation data as in makeWindow.
HWND topLevel(Handler* handler, const char16_t* title = u"", HWND owner = nullptr, DWORD style = 0) {
  return CreateWindowExW(0, kvtest::testClass(), title, style, 0, 0, 10, 10, owner, nullptr, nullptr, handler);
}

TEST(Window, CreationSendsNcCreateThenCreateWithTheCreationData) {
  std::vector<UINT> seen;
  const char16_t* title = nullptr;
  LONG style = 0;
  // Records the creation data of both messages; title keeps the pointer, read while the literal
  // passed to CreateWindowExW still exists.
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM l) -> std::optional<LRESULT> {
    if (msg == WM_NCCREATE || msg == WM_CREATE) {
      seen.push_back(msg);
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
      title = cs->lpszName;
      style = cs->style;
    }
    return std::nullopt;
  };
  HWND hwnd =
      CreateWindowExW(0, kvtest::testClass(), u"Hello", WS_POPUP, 1, 2, 3, 4, nullptr, nullptr, nullptr, &handler);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE}));
  EXPECT_EQ(std::u16string(title), u"Hello");
  EXPECT_EQ(style, static_cast<LONG>(WS_POPUP));
  // Shifting right by 31 leaves zero only when the handle value is below 2^31.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(hwnd) >> 31, 0u) << "handles fit a signed 32-bit number";
  DWORD pid = 0;
  // Returns the creating thread's id and writes the process id.
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, static_cast<DWORD>(getpid()));
  DestroyWindow(hwnd);
}

TEST(Window, CreateHandlerCanRefuseTheWindow) {
  struct Case {
    UINT refusing;
    LRESULT answer;
  } cases[] = {{WM_NCCREATE, FALSE}, {WM_CREATE, -1}};
  for (auto& c : cases) {
    HWND seenHandle = nullptr;
    Handler handler = [&](HWND h, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      // Keeps the last handle the procedure saw, so the test can check the half-made window is
      // gone after creation fails.
      seenHandle = h;
      if (msg == c.refusing) return c.answer;
      return std::nullopt;
    };
    EXPECT_EQ(makeWindow(&handler), nullptr) << c.refusing;
    EXPECT_FALSE(IsWindow(seenHandle)) << c.refusing;
  }
}

TEST(Window, DestroySendsDestroyThenNcDestroyAroundItsDependants) {
  Recorder r;
  HWND parent = topLevel(&r.handler);
  HWND child = CreateWindowExW(0, kvtest::testClass(), u"", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, &r.handler);
  HWND owned = topLevel(&r.handler, u"", parent, WS_POPUP);
  ASSERT_TRUE(child && owned);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetParent(owned), parent);
  // Creation messages are dropped so only destruction is counted: two messages for each of three
  // windows gives 6.
  r.log.clear();
  ASSERT_TRUE(DestroyWindow(parent));
  for (HWND h : {parent, child, owned}) EXPECT_FALSE(IsWindow(h));
  ASSERT_EQ(r.log.size(), 6u);
  // The parent's WM_DESTROY comes first and its WM_NCDESTROY last, with each dependant's pair
  // between; the order between child and owned window is not checked.
  EXPECT_EQ(r.log.front(), std::make_pair(parent, WM_DESTROY));
  EXPECT_EQ(r.log.back(), std::make_pair(parent, WM_NCDESTROY));
  for (HWND h : {child, owned}) {
    auto destroy = std::find(r.log.begin(), r.log.end(), std::make_pair(h, WM_DESTROY));
    auto ncdestroy = std::find(r.log.begin(), r.log.end(), std::make_pair(h, WM_NCDESTROY));
    EXPECT_TRUE(destroy < ncdestroy && ncdestroy != r.log.end());
  }
}

TEST(Window, DeadHandlesFailEverywhereAndAreNotReused) {
  // An empty std::function: handlerProc's check on *handler then leaves every message to
  // DefWindowProcW.
  Handler handler;
  std::set<HWND> handles;
  HWND last = nullptr;
  // 300 windows are made and destroyed one at a time; each new handle must differ from all earlier
  // ones.
  for (int i = 0; i < 300; ++i) {
    last = makeWindow(&handler);
    ASSERT_TRUE(handles.insert(last).second) << "handle reused after " << i << " windows";
    ASSERT_TRUE(DestroyWindow(last));
  }
  struct Case {
    const char* what;
    std::function<bool()> call;
  } cases[] = {
      {"IsWindow", [&] { return IsWindow(last) != 0; }},
      {"SetWindowLongPtrW", [&] { return SetWindowLongPtrW(last, GWLP_USERDATA, 1) != 0; }},
      {"GetWindowThreadProcessId", [&] { return GetWindowThreadProcessId(last, nullptr) != 0; }},
      {"SetPropW", [&] { return SetPropW(last, u"p", reinterpret_cast<HANDLE>(1)) != 0; }},
      {"SetWindowTextW", [&] { return SetWindowTextW(last, u"x") != 0; }},
      {"ShowWindow", [&] { return ShowWindow(last, SW_SHOW) != 0; }},
  };
  for (auto& c : cases) {
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    // IsWindow only answers false; the other calls must also set ERROR_INVALID_WINDOW_HANDLE.
    if (std::string(c.what) != "IsWindow") {
      EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.what;
    }
  }
}

TEST(Window, OnlyTheOwningThreadDestroysAWindow) {
  Handler handler;
  HWND hwnd = makeWindow(&handler);
  // DestroyWindow from another thread is refused with ERROR_ACCESS_DENIED and the window survives.
  std::thread([&] {
    EXPECT_FALSE(DestroyWindow(hwnd));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  }).join();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(DestroyWindow(hwnd));
}

TEST(Window, CloseByDefaultDestroys) {
  Handler handler;
  HWND hwnd = makeWindow(&handler);
  // The handler leaves WM_CLOSE to DefWindowProcW, which destroys the window during the send.
  SendMessageW(hwnd, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(hwnd));
}

// Replacement procedure: reads the prior procedure from the "previous" property and chains to it,
// adding 1000 to the WM_USER answer.
LRESULT subclassProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, u"previous"));
  if (msg == WM_USER) return 1000 + CallWindowProcW(previous, hwnd, msg, w, l);
  return CallWindowProcW(previous, hwnd, msg, w, l);
}

TEST(Window, WindowDataAndSubclassing) {
  Handler handler = [](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_USER) return 7;
    return std::nullopt;
  };
  HWND hwnd = makeWindow(&handler);
  auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc)));
  // Swapping GWLP_WNDPROC returns the old procedure, handlerProc; it is stored as a property
  // before any message needs it.
  EXPECT_EQ(previous, kvtest::handlerProc);
  SetPropW(hwnd, u"previous", reinterpret_cast<HANDLE>(previous));
  // 7 from the handler plus 1000 from subclassProc.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 1007);
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclassProc));
  DestroyWindow(hwnd);

  // Extra bytes of the class, bounds checked.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  // Two pointer-sized slots, at offsets 0 and sizeof(LONG_PTR); a read reaching past the end fails
  // with ERROR_INVALID_INDEX.
  wc.cbWndExtra = 2 * sizeof(LONG_PTR);
  wc.lpszClassName = u"KvTestExtra";
  ASSERT_NE(RegisterClassW(&wc), 0);
  // The lower-case name still finds the class just registered.
  HWND extra = CreateWindowExW(0, u"kvtestextra", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(extra, nullptr);
  // Each write returns the value it replaced, 0 for fresh extra bytes; the second GWLP_USERDATA
  // write below returns 3.
  EXPECT_EQ(SetWindowLongPtrW(extra, sizeof(LONG_PTR), 55), 0);
  EXPECT_EQ(GetWindowLongPtrW(extra, sizeof(LONG_PTR)), 55);
  EXPECT_EQ(SetWindowLongW(extra, 0, 9), 0);
  EXPECT_EQ(GetWindowLongW(extra, 0), 9);
  SetLastError(0);
  EXPECT_EQ(GetWindowLongPtrW(extra, sizeof(LONG_PTR) + 1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(SetWindowLongPtrW(extra, GWLP_USERDATA, 3), 0);
  EXPECT_EQ(SetWindowLongPtrW(extra, GWLP_USERDATA, 4), 3);
  // A class with a live window cannot be unregistered; after DestroyWindow it can.
  EXPECT_FALSE(UnregisterClassW(u"KvTestExtra", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(extra);
  EXPECT_TRUE(UnregisterClassW(u"KvTestExtra", nullptr));
}

TEST(Window, ClassesAreNamedIgnoringCaseAndTheSystemOnesExist) {
  // Ensures the test class exists, so the upper-case name collides with it.
  kvtest::testClass();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"KVTESTWINDOW";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  WNDCLASSEXW dialog{};
  // The fetched class data is re-registered under a new name, and the copy must work through the
  // ANSI CreateWindowExA.
  ASSERT_TRUE(GetClassInfoExW(nullptr, u"#32770", &dialog));
  dialog.lpszClassName = u"KvTest Dialog Copy";  // a copy under a new name, as a dialog program does
  EXPECT_NE(RegisterClassExW(&dialog), 0);
  HWND copy = CreateWindowExA(0, "KvTest Dialog Copy", "Copied", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  HWND stat = CreateWindowExW(0, u"Static", u"", 0, 1, 1, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(copy && stat);
  char16_t name[64];
  // Returns the length without the terminator: 18 units for the copy's name.
  EXPECT_EQ(GetClassNameW(copy, name, 64), 18);
  EXPECT_EQ(std::u16string(name), u"KvTest Dialog Copy");

  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
  // A child style with no parent is refused.
  EXPECT_EQ(CreateWindowExW(0, u"static", u"", WS_CHILD, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
  DestroyWindow(copy);
  DestroyWindow(stat);
  // Unregistering by a differently cased name still finds the copy.
  EXPECT_TRUE(UnregisterClassW(u"kvtest dialog copy", nullptr));
}

TEST(Window, TextGoesThroughTheWindowProcedure) {
  int setTexts = 0;
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_SETTEXT) ++setTexts;
    return std::nullopt;
  };
  // setTexts must be exactly 1 after the single SetWindowTextW, so the title given at creation
  // must not send WM_SETTEXT through the handler.
  HWND hwnd = makeWindow(&handler, nullptr, u"first");
  char16_t buffer[6];
  // Six units fit five characters; the return counts them without the terminator.
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 6), 5);
  EXPECT_EQ(std::u16string(buffer), u"first");
  EXPECT_TRUE(SetWindowTextW(hwnd, u"a longer title"));
  EXPECT_EQ(setTexts, 1);
  // "a longer title" is 14 units.
  EXPECT_EQ(GetWindowTextLengthW(hwnd), 14);
  EXPECT_EQ(GetWindowTextW(hwnd, buffer, 6), 5) << "cut to the buffer";
  EXPECT_EQ(std::u16string(buffer), u"a lon");
  DestroyWindow(hwnd);
}

TEST(Window, PropertiesIgnoreCase) {
  Handler handler;
  HWND hwnd = makeWindow(&handler);
  auto value = [](std::uintptr_t v) { return reinterpret_cast<HANDLE>(v); };
  // Names match ignoring case: a differently cased set replaces the value, and RemovePropW returns
  // the value removed.
  EXPECT_TRUE(SetPropW(hwnd, u"KV_Soravo", value(1234)));
  EXPECT_EQ(GetPropW(hwnd, u"kv_soravo"), value(1234));
  EXPECT_TRUE(SetPropW(hwnd, u"KV_SORAVO", value(5)));
  EXPECT_EQ(GetPropW(hwnd, u"KV_Soravo"), value(5));
  EXPECT_EQ(GetPropW(hwnd, u"other"), nullptr);
  EXPECT_EQ(RemovePropW(hwnd, u"kv_soravo"), value(5));
  EXPECT_EQ(GetPropW(hwnd, u"KV_Soravo"), nullptr);
  DestroyWindow(hwnd);
}

TEST(Window, FindWindowMatchesTopLevelWindowsByClassAndTitle) {
  Handler handler;
  HWND reader = topLevel(&handler, u"KV-Soravo");
  HWND other = topLevel(&handler, u"Other");
  HWND hidden = makeWindow(&handler, HWND_MESSAGE, u"KV-Soravo Hidden");
  HWND child =
      CreateWindowExW(0, kvtest::testClass(), u"Child", WS_CHILD, 0, 0, 1, 1, other, nullptr, nullptr, &handler);
  struct Case {
    const char16_t* cls;
    const char16_t* title;
    HWND expected;
  } cases[] = {
      {u"KvTestWindow", u"KV-Soravo", reader}, {nullptr, u"kv-soravo", reader},
      {u"kvtestwindow", u"Other", other},      {u"static", u"KV-Soravo", nullptr},
      {nullptr, u"KV-Soravo Hidden", nullptr}, {nullptr, u"Child", nullptr},
  };
  // Class and title both match ignoring case, a null class matches any class, and message-only and
  // child windows are never found.
  for (auto& c : cases) EXPECT_EQ(FindWindowW(c.cls, c.title), c.expected) << (c.title ? "title" : "any title");
  EXPECT_EQ(FindWindowA("KvTestWindow", "Other"), other);
  for (HWND h : {reader, other, hidden}) DestroyWindow(h);
  // Once destroyed, the window no longer matches its title.
  EXPECT_EQ(FindWindowW(nullptr, u"KV-Soravo"), nullptr);
  (void)child;
}

TEST(Window, EnumWindowsListsTopLevelWindowsUntilTold) {
  Handler handler;
  HWND a = topLevel(&handler);
  HWND b = topLevel(&handler);
  HWND messageOnly = makeWindow(&handler);
  HWND child = CreateWindowExW(0, kvtest::testClass(), u"", WS_CHILD, 0, 0, 1, 1, a, nullptr, nullptr, &handler);
  std::vector<HWND> seen;
  // Returning TRUE continues; each top-level window must appear once, with message-only windows
  // and children left out.
  EnumWindows(
      [](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), a), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), b), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), messageOnly), 0);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), child), 0);
  int calls = 0;
  // Returning FALSE stops enumeration after the first call.
  EnumWindows(
      [](HWND, LPARAM l) {
        ++*reinterpret_cast<int*>(l);
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&calls));
  EXPECT_EQ(calls, 1);
  for (HWND h : {a, b, messageOnly}) DestroyWindow(h);
}

TEST(Window, ShowStateIsKeptAsFlags) {
  Handler handler;
  HWND hwnd = topLevel(&handler);
  struct Case {
    int cmd;
    BOOL wasVisible;
    bool visible, iconic;
  } cases[] = {
      {SW_SHOW, FALSE, true, false},        {SW_MINIMIZE, TRUE, true, true}, {SW_RESTORE, TRUE, true, false},
      {SW_SHOWMINIMIZED, TRUE, true, true}, {SW_HIDE, TRUE, false, true},    {SW_SHOWNORMAL, FALSE, true, false},
  };
  for (auto& c : cases) {
    // ShowWindow returns whether the window was visible before; SW_HIDE keeps the minimized flag,
    // and SW_SHOWNORMAL clears it.
    EXPECT_EQ(ShowWindow(hwnd, c.cmd), c.wasVisible) << c.cmd;
    EXPECT_EQ(IsWindowVisible(hwnd) != 0, c.visible) << c.cmd;
    EXPECT_EQ(IsIconic(hwnd) != 0, c.iconic) << c.cmd;
    EXPECT_EQ((GetWindowLongW(hwnd, GWL_STYLE) & WS_MINIMIZE) != 0, c.iconic) << c.cmd;
  }
  DestroyWindow(hwnd);
}

TEST(Window, ForegroundAndLastActivePopup) {
  Handler handler;
  HWND main = topLevel(&handler, u"main", nullptr, WS_VISIBLE);
  HWND popup = topLevel(&handler, u"popup", main, WS_POPUP | WS_VISIBLE);
  // With no popup activated, the window is its own last active popup.
  EXPECT_EQ(GetLastActivePopup(main), main);
  EXPECT_TRUE(SetForegroundWindow(popup));
  EXPECT_EQ(GetForegroundWindow(), popup);
  EXPECT_EQ(GetLastActivePopup(main), popup);
  EXPECT_TRUE(SetForegroundWindow(main));
  std::vector<HWND> order;
  EnumWindows(
      [](HWND h, LPARAM l) {
        reinterpret_cast<std::vector<HWND>*>(l)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&order));
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.front(), main) << "the activated window comes first";
  DestroyWindow(popup);
  // Destroying the popup makes main its own last active popup again.
  EXPECT_EQ(GetLastActivePopup(main), main);
  DestroyWindow(main);
}

TEST(Window, HostHearsOfChangesOnTheWindowThread) {
  // Records each callback and the thread that made it, so the test checks both order and thread.
  struct Host : kv::win32::WindowHost {
    std::vector<std::string> calls;
    std::vector<DWORD> threads;
    void showStateChanged(HWND, int cmd) override { note("show " + std::to_string(cmd)); }
    void activated(HWND) override { note("activated"); }
    void textChanged(HWND, std::u16string_view) override { note("text"); }
    void destroyed(HWND) override { note("destroyed"); }
    void note(std::string s) {
      calls.push_back(std::move(s));
      threads.push_back(GetCurrentThreadId());
    }
  };
  auto host = std::make_shared<Host>();
  // A top-level window on its own thread running the default loop; the handler leaves all messages
  // to DefWindowProcW.
  kvtest::WindowThread owner([](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; }, {}, nullptr);
  ASSERT_TRUE(kv::win32::setWindowHost(owner.hwnd(), host));
  // These calls come from the test thread, yet the host must be told on the owning thread;
  // WM_CLOSE is posted so the loop destroys the window before WM_QUIT ends it.
  ShowWindow(owner.hwnd(), SW_RESTORE);
  SetForegroundWindow(owner.hwnd());
  SetWindowTextW(owner.hwnd(), u"t");
  PostMessageW(owner.hwnd(), WM_CLOSE, 0, 0);
  owner.quit();
  owner.join();
  // 9 is SW_RESTORE passed through to the host unchanged.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"show 9", "activated", "text", "destroyed"}));
  for (DWORD t : host->threads) EXPECT_EQ(t, owner.threadId());
}

}  // namespace
