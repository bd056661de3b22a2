// Test helpers of the conversion library: running the suite's tools (the
// server registered with kvregsvr, kvcall) in the test's machine root,
// files in the root, and late-bound calls by DISPID as the suite's programs
// make them.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

namespace convlibtest {

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs a shell command line in the test's root; standard output and error
// apart.
Outcome run(const std::string& command);
// Runs one of the built tools with its arguments (each quoted).
Outcome tool(const std::string& name, std::initializer_list<std::string> args);

// Registers KVConvLib.so of the build in the test's root (kvregsvr).
void registerServer();

// A host path inside the test's root for a Windows path, and a file written
// there with the given bytes.
std::filesystem::path hostPath(const std::string& windowsPath);
void writeBytes(const std::filesystem::path& path, const std::string& bytes);
std::string readBytes(const std::filesystem::path& path);

// An object created by ProgID through the registry, as IDispatch.
kv::com::ComPtr<IDispatch> createByProgId(const char16_t* progId);

// One late-bound call by DISPID; `hr` gets Invoke's answer.
kv::com::Variant callId(IDispatch* object, DISPID id, std::initializer_list<VARIANT> args, HRESULT* hr = nullptr);

}  // namespace convlibtest
