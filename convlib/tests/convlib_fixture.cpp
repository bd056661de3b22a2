/*
 * Runs the suite's tools and makes COM calls for the conversion library's tests. tool quotes a
 * binary from the build's bin directory and its arguments into one shell line, and run executes
 * that line through popen. run sends standard error to stderr.txt in the machine root and collects
 * the exit status, standard output and that file's text. registerServer runs kvregsvr on the built
 * KVConvLib.so, while createByProgId and callId wrap registry lookup, in-process creation and one
 * IDispatch call.
 */
#include "convlib/tests/convlib_fixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/testing/child_process.h"
#include "platform/win32/paths.h"

namespace convlibtest {

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that cannot be opened gives an empty string.
  text << in.rdbuf();
  return text.str();
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

Outcome run(const std::string& command) {
  const std::filesystem::path errFile = std::filesystem::path(kvtest::machineRoot()) / "stderr.txt";
  Outcome o;
  // Each run overwrites stderr.txt, so err holds only this command's error text.
  FILE* pipe = ::popen((command + " 2>'" + errFile.string() + "'").c_str(), "r");
  if (!pipe) return o;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) o.out.append(buf, n);
  const int raw = ::pclose(pipe);
  // A child ended by a signal rather than by exit reports -1, as does a failed popen.
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  o.err = readBytes(errFile);
  return o;
}

Outcome tool(const std::string& name, std::initializer_list<std::string> args) {
  std::string command = "'" + kvtest::binDir() + "/" + name + "'";
  for (const std::string& a : args) {
    std::string quoted;
    // A single quote inside an argument becomes '\'' (close, escaped quote, reopen), so it's
    // passes as 'it'\''s'.
    for (char c : a) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    command += " '" + quoted + "'";
  }
  return run(command);
}

void registerServer() {
  const Outcome reg = tool("kvregsvr", {kvtest::binDir() + "/KVConvLib.so"});
  ASSERT_EQ(reg.status, 0) << reg.out << reg.err;
}

std::filesystem::path hostPath(const std::string& windowsPath) { return kv::win32::hostPathA(windowsPath); }

kv::com::ComPtr<IDispatch> createByProgId(const char16_t* progId) {
  kv::com::ComPtr<IDispatch> object;
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(progId, &clsid))) return object;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid());
  return object;
}

kv::com::Variant callId(IDispatch* object, DISPID id, std::initializer_list<VARIANT> args, HRESULT* hr) {
  kv::com::Variant result;
  const HRESULT got =
      kv::com::invoke(object, id, DISPATCH_METHOD, args.begin(), static_cast<UINT>(args.size()), &result);
  if (hr) *hr = got;
  return result;
}

}  // namespace convlibtest
