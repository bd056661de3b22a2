/*
 * Tests the message box replacement. Without a recorder, a box is printed to stderr and answered
 * at once with its default button. MessageBoxRecorder installs itself as handler for its lifetime:
 * it records each box, answers from a queue and otherwise uses the default. Handlers from
 * setMessageBoxHandler stack, and the recorder also sees boxes from other threads.
 */
#include "platform/win32/message_box.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/error.h"

namespace {

using kv::win32::MessageBoxRecorder;

TEST(MessageBox, DefaultAnswerIsTheDefaultButton) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNO | MB_DEFBUTTON3, IDYES},  // no third button: the first
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
      {MB_OK | MB_HELP | MB_DEFBUTTON2, IDOK},  // Help never closes a box
  };
  for (const auto& c : cases) {
    // The default computed by defaultMessageBoxAnswer must agree with what MessageBoxW returns,
    // e.g. MB_ABORTRETRYIGNORE with MB_DEFBUTTON2 picks the second button, IDRETRY.
    EXPECT_EQ(kv::win32::defaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
    // The printed boxes are captured and thrown away to keep the test output quiet.
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxW(nullptr, u"text", u"caption", c.type), c.answer) << std::hex << c.type;
    testing::internal::GetCapturedStderr();
  }
}

TEST(MessageBox, HeadlessBoxIsPrintedAndDoesNotBlock) {
  testing::internal::CaptureStderr();
  int answer = MessageBoxW(nullptr, u"Task Abort（Y/N）?", u"", MB_YESNO);
  int titled = MessageBoxW(nullptr, u"File not found", u"Sonalyra V3.1", MB_OK | MB_ICONSTOP);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDYES);
  EXPECT_EQ(titled, IDOK);
  // One line per box: "message box: " then the text, with "caption: " before the text only when
  // the caption is not empty.
  EXPECT_EQ(printed, "message box: Task Abort（Y/N）?\nmessage box: Sonalyra V3.1: File not found\n");
}

TEST(MessageBox, RefusesUnknownButtonSet) {
  MessageBoxRecorder recorder;
  SetLastError(0);
  // Type 7 matches none of the button sets: the call returns 0, sets ERROR_INVALID_MSGBOX_STYLE
  // and records nothing.
  EXPECT_EQ(MessageBoxW(nullptr, u"x", u"y", 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MSGBOX_STYLE);
  EXPECT_EQ(recorder.count(), 0u);
}

TEST(MessageBox, RecorderAnswersFromItsQueueThenByDefault) {
  MessageBoxRecorder recorder;
  recorder.answer(IDNO);
  recorder.answer(IDCANCEL);
  HWND owner = reinterpret_cast<HWND>(0x1234);
  // Queued answers are used in order (IDNO, then IDCANCEL); the third box finds the queue empty
  // and gets its default, the second button of MB_OKCANCEL, IDCANCEL.
  EXPECT_EQ(MessageBoxW(owner, u"Save changes?", u"Sonalyra V3.1", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBoxW(nullptr, u"again", u"t", MB_YESNOCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxW(nullptr, u"third", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
  auto boxes = recorder.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].owner, owner);
  EXPECT_EQ(boxes[0].text, u"Save changes?");
  EXPECT_EQ(boxes[0].caption, u"Sonalyra V3.1");
  EXPECT_EQ(boxes[0].type, MB_YESNOCANCEL | MB_ICONQUESTION);
  EXPECT_EQ(boxes[2].caption, u"Error");  // a null caption, as Windows titles it
}

TEST(MessageBox, AnsiFormReadsCodePage950) {
  MessageBoxRecorder recorder;
  // The ANSI text is converted to UTF-16 before it reaches the handler; the ASCII caption comes
  // through unchanged.
  MessageBoxA(nullptr, "\xA7\x41\xA6\x6E", "OK", MB_OK);
  ASSERT_EQ(recorder.count(), 1u);
  EXPECT_EQ(recorder.boxes()[0].text, u"你好");
  EXPECT_EQ(recorder.boxes()[0].caption, u"OK");
}

TEST(MessageBox, HandlersNestAndComeBack) {
  int outerCalls = 0;
  // setMessageBoxHandler returns the handler it replaces.
  auto previous = kv::win32::setMessageBoxHandler([&](HWND, std::u16string_view, std::u16string_view, UINT) {
    ++outerCalls;
    return IDRETRY;
  });
  {
    MessageBoxRecorder recorder;
    // Inside the recorder's scope the outer handler is not called, and the box gets its default,
    // Cancel as second button.
    EXPECT_EQ(MessageBoxW(nullptr, u"inner", u"", MB_RETRYCANCEL | MB_DEFBUTTON2), IDCANCEL);
    EXPECT_EQ(recorder.count(), 1u);
  }
  // With the recorder gone, the outer handler answers again with IDRETRY instead of the default.
  EXPECT_EQ(MessageBoxW(nullptr, u"outer", u"", MB_RETRYCANCEL | MB_DEFBUTTON2), IDRETRY);
  EXPECT_EQ(outerCalls, 1);
  // Restores the original handler so later tests print boxes again.
  kv::win32::setMessageBoxHandler(std::move(previous));
}

TEST(MessageBox, BoxesOfWorkerThreadsAreRecorded) {
  MessageBoxRecorder recorder;
  recorder.answer(IDNO);
  int answer = 0;
  std::thread worker([&] { answer = MessageBoxW(nullptr, u"Task Abort（Y/N）?", u"", MB_YESNO); });
  // waitFor(1) returns true once one box is recorded; the recorder made on the main thread also
  // catches the worker's box.
  EXPECT_TRUE(recorder.waitFor(1));
  worker.join();
  EXPECT_EQ(answer, IDNO);
}

}  // namespace
