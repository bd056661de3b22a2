// Speaking to the default audio output: the clock-paced null output, the
// device format taken when the output is set again, and a private
// PulseAudio server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "platform/com/dispatch_client.h"
#include "platform/sapi/tests/voice_test_support.h"

namespace sapitest {
namespace {

using AudioDeviceTest = VoiceFixture;

// Sets the stream-format number of the voice's default audio object, as an
// Automation client does (Format.Type).
void setDeviceFormat(ISpVoice* voice, LONG type) {
  ComPtr<ISpStreamFormat> audio;
  ASSERT_EQ(voice->GetOutputStream(audio.put()), S_OK);
  ComPtr<IDispatch> object;
  ASSERT_EQ(audio->QueryInterface(IID_IDispatch, object.putVoid()), S_OK);
  kv::com::Variant format;
  ASSERT_EQ(kv::com::invokeByName(object.get(), u"Format", DISPATCH_PROPERTYGET, {}, &format), S_OK);
  ASSERT_EQ(format.vt, VT_DISPATCH);
  ASSERT_EQ(kv::com::invokeByName(format.pdispVal, u"Type", DISPATCH_PROPERTYPUT, {kv::com::Variant(type)}), S_OK);
}

// The bytes of the EndStream offset after speaking `text` to the device.
ULONGLONG spokenBytes(ISpVoice* voice, const char16_t* text) {
  EventRecorder recorder(voice);
  EXPECT_EQ(voice->Speak(text, SPF_ASYNC, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(30000), S_OK);
  EXPECT_TRUE(recorder.waitForEnds(1));
  return recorder.events.empty() ? 0 : recorder.events.back().offset;
}

// The device plays in the engine's format while format changes are allowed;
// a format given to the audio object counts once the object is set again
// without format changes.
TEST_F(AudioDeviceTest, DeviceTakesItsNewFormatWhenSetAgain) {
  ComPtr<ISpVoice> voice = newVoice();
  EXPECT_EQ(spokenBytes(voice.get(), u"two words"), engineBytes(2));
  ASSERT_EQ(voice->SetOutput(nullptr, FALSE), S_OK);
  EXPECT_EQ(spokenBytes(voice.get(), u"two words"), engineBytes(2));
  // Not yet: the voice took the device's format when the output was set.
  setDeviceFormat(voice.get(), SPSF_8kHz16BitMono);
  EXPECT_EQ(spokenBytes(voice.get(), u"two words"), engineBytes(2));

  ComPtr<ISpStreamFormat> audio;
  ASSERT_EQ(voice->GetOutputStream(audio.put()), S_OK);
  ASSERT_EQ(voice->SetOutput(audio.get(), FALSE), S_OK);
  // Resampled: within the few milliseconds the resampler keeps back.
  EXPECT_NEAR(static_cast<double>(spokenBytes(voice.get(), u"two words")), engineBytes(2) / 2.0, 64.0);

  // Allowing changes again gives the engine its own format back.
  ASSERT_EQ(voice->SetOutput(nullptr, TRUE), S_OK);
  EXPECT_EQ(spokenBytes(voice.get(), u"two words"), engineBytes(2));
}

// The null output keeps the time a sound card would: a request is done when
// its audio has been "played", not when it has been written.
TEST_F(AudioDeviceTest, NullOutputHoldsTheRequestUntilPlayed) {
  ComPtr<ISpVoice> voice = newVoice();
  ASSERT_EQ(voice->Speak(u"one two three four five six seven eight", SPF_ASYNC, nullptr), S_OK);
  // Eight words are close to a second of audio: not done after 100 ms.
  EXPECT_EQ(voice->WaitUntilDone(100), S_FALSE);
  EXPECT_EQ(voice->WaitUntilDone(30000), S_OK);
}

// A PulseAudio server of this test's own, on a socket in its machine root.
class PulseServer {
 public:
  explicit PulseServer(const std::filesystem::path& root) : root_(root) {
    std::filesystem::create_directories(root_ / "run");
    socket_ = (root_ / "pulse.sock").string();
    const std::string home = "HOME=" + root_.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + (root_ / "run").string();
    const std::string protocol = "module-native-protocol-unix socket=" + socket_ + " auth-anonymous=1";
    std::vector<std::string> args = {"pulseaudio",
                                     "-n",
                                     "--daemonize=no",
                                     "--exit-idle-time=20",
                                     "--system=false",
                                     "--disallow-exit",
                                     "--log-target=stderr",
                                     "-L",
                                     "module-null-sink",
                                     "-L",
                                     protocol};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {home, runtime, "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string log = (root_ / "pulse.log").string();
    // The server ends with this test process, even one that crashes.
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      execvpe("pulseaudio", argv.data(), envp.data());
      _exit(127);
    }
    if (pid_ < 0) pid_ = 0;
    if (!pid_) return;
    int status = 0;
    for (int i = 0; i < 100 && !std::filesystem::exists(socket_); ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {  // it could not start
        pid_ = 0;
        return;
      }
      Sleep(100);
    }
    up_ = std::filesystem::exists(socket_) && run("pactl info > /dev/null 2>&1") == 0;
  }
  ~PulseServer() {
    if (!pid_) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }

  bool up() const { return up_; }
  std::string address() const { return "unix:" + socket_; }
  // A shell command with this server's address.
  int run(const std::string& command) const {
    return std::system(("PULSE_SERVER=" + address() + " " + command).c_str());
  }
  std::string output(const std::string& command) const {
    std::string text;
    if (FILE* p = popen(("PULSE_SERVER=" + address() + " " + command).c_str(), "r")) {
      char buffer[512];
      while (size_t n = fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
      pclose(p);
    }
    return text;
  }

 private:
  std::filesystem::path root_;
  std::string socket_;
  pid_t pid_ = 0;
  bool up_ = false;
};

TEST_F(AudioDeviceTest, SpeaksThroughAPulseAudioServer) {
  PulseServer server(std::filesystem::path(kvtest::machineRoot()) / "pulse");
  if (!server.up()) GTEST_SKIP() << "no private PulseAudio server could be started here";
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  setenv("KV_AUDIO_OUTPUT", "pulse", 1);

  {
    ComPtr<ISpVoice> voice = newVoice();
    EventRecorder recorder(voice.get());
    ASSERT_EQ(voice->Speak(u"through the server", SPF_ASYNC, nullptr), S_OK);
    ASSERT_EQ(voice->WaitUntilDone(30000), S_OK);
    ASSERT_TRUE(recorder.waitForEnds(1));
    EXPECT_EQ(recorder.events.front().id, SPEI_START_INPUT_STREAM);
    EXPECT_EQ(recorder.count(SPEI_WORD_BOUNDARY), 3u);
    EXPECT_EQ(recorder.events.back().offset, engineBytes(3));
    // The voice keeps its playback stream open on the server.
    EXPECT_NE(server.output("pactl list sink-inputs").find("Korvale"), std::string::npos);
  }
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace sapitest
