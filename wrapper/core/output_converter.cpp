/*
 * Converts a rendered WAV into MP3 through a COM encoder called by dispatch id, or into VOX
 * through an export of a converter library. Each conversion writes into a fresh file from
 * MakeTempFile, and only a success reaches replaceTarget, which moves that file over the target.
 * Failure paths delete the temporary file, and the source WAV is deleted at the end of every call.
 */
#include "wrapper/core/output_converter.h"

#include <atomic>
#include <cstdio>

#include "platform/base/diagnostics.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/variant.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/handle.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"
#include "platform/win32/special_folders.h"
#include "platform/win32/thread.h"
#include "tonelink/tonelink.h"
#include "wrapper/core/result_codes.h"

namespace {

constexpr DISPID kWaveToMp3 = 1;

// Upper-case hex without leading zeros: 255 gives "FF".
std::u16string hexText(unsigned long value) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%lX", value);
  return kv::win32::fromUtf8(buf);
}

// Moves the finished temporary file over the target; -42 when it cannot.
LONG replaceTarget(const std::u16string& made, std::u16string_view target) {
  const std::u16string to(target);
  // MOVEFILE_COPY_ALLOWED lets the move cross drives, since the temporary folder may lie on
  // another volume than the target.
  if (MoveFileExW(made.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) return ttscode::kOk;
  kv::diagnostic("talkcore", "cannot write " + kv::win32::toUtf8(to));
  // The temporary file is removed, so a failed move leaves nothing behind.
  DeleteFileW(made.c_str());
  return ttscode::kCreateFileFailed;
}

void deleteFile(std::u16string_view path) {
  const std::u16string name(path);
  DeleteFileW(name.c_str());
}

// A path in code page 950 for the converter library: false when the path
// has characters that code page cannot hold (the library would open
// another file).
bool toCodePage950(const std::u16string& path, std::string& out) {
  out = kv::win32::toMultiByte(path, 950);
  // A character the code page cannot hold does not come back unchanged, so the round trip no
  // longer equals the original path.
  return kv::win32::toWide(out, 950) == path;
}

}  // namespace

bool MakeTempFile(std::u16string_view extension, std::u16string& path) {
  static std::atomic<unsigned> counter{0};
  WCHAR folder[MAX_PATH] = {};
  const DWORD length = GetTempPathW(MAX_PATH, folder);
  // 0 is a failure; MAX_PATH or more means the folder did not fit the buffer.
  if (length == 0 || length >= MAX_PATH) return false;
  std::u16string base(folder, length);
  if (base.back() != u'\\' && base.back() != u'/') base += u'\\';
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Process id, counter and tick count give names such as "Tmp1A4-3-5F2E1.mp3". CREATE_NEW fails
    // on an existing file, so a name is claimed only by the caller that created it.
    const std::u16string candidate = base + u"Tmp" + hexText(GetCurrentProcessId()) + u"-" + hexText(++counter) + u"-" +
                                     hexText(GetTickCount()) + std::u16string(extension);
    HANDLE file = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      path = candidate;
      return true;
    }
    // Only a name clash is worth another of the 100 attempts; any other error ends the loop.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  kv::diagnostic("talkcore", "cannot make a temporary file in " + kv::win32::toUtf8(base));
  return false;
}

void COutputConverter::ShowEncoderAnswer(std::u16string_view answer) {
  const std::u16string text(answer);
  MessageBoxW(nullptr, text.c_str(), u"Talkcore", MB_OK);
}

LONG COutputConverter::WavToMp3(std::u16string_view wav, std::u16string_view target) {
  LONG result = ttscode::kOk;
  CLSID clsid;
  kv::com::ComPtr<IDispatch> encoder;
  HRESULT hr = CLSIDFromProgID(kMp3ProgId, &clsid);
  if (SUCCEEDED(hr))
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispatch::iid, reinterpret_cast<void**>(&encoder));
  std::u16string mp3;
  if (FAILED(hr)) {
    kv::diagnostic("talkcore", "the MP3 encoder FreeFormat.iFreeFormat.1 cannot be created");
    result = hr;
  } else if (!MakeTempFile(u".mp3", mp3)) {
    result = ttscode::kCreateFileFailed;
  } else {
    kv::com::Variant answer;
    const kv::com::Variant args[] = {kv::com::Variant(wav),        kv::com::Variant(std::u16string_view(mp3)),
                                     kv::com::Variant(u"if44.1"),  kv::com::Variant(u"iBw32"),
                                     kv::com::Variant(u"iLevel5"), kv::com::Variant(u"iOM_M")};
    // The source WAV and the temporary MP3 come first, then four fixed option strings for the
    // encoder.
    hr = kv::com::invoke(encoder.get(), kWaveToMp3, DISPATCH_METHOD,
                         {args[0], args[1], args[2], args[3], args[4], args[5]}, &answer);
    if (FAILED(hr)) {
      kv::diagnostic("talkcore", "the MP3 encoder's WaveToMp3 cannot be called");
      result = hr;
      deleteFile(mp3);
    } else if (answer.vt != VT_BSTR || kv::com::bstrView(answer.bstrVal) != kMp3Success) {
      const std::u16string text(answer.vt == VT_BSTR ? kv::com::bstrView(answer.bstrVal) : u"");
      kv::diagnostic("talkcore", "the MP3 encoder answered: " + kv::win32::toUtf8(text));
      ShowEncoderAnswer(text);
      result = ttscode::kMp3EncoderFailed;
      deleteFile(mp3);
    } else {
      result = replaceTarget(mp3, target);
    }
  }
  // Reached from every branch, so the source WAV is consumed even when the conversion failed.
  deleteFile(wav);
  return result;
}

LONG COutputConverter::WavToVox(std::u16string_view wav, std::u16string_view target) {
  LONG result = ttscode::kOk;
  HMODULE library = LoadLibraryW(kConverterLibrary);
  // A missing library and a missing export both leave convert null and give -47.
  auto convert = library ? reinterpret_cast<TKXWavToVoxFn>(GetProcAddress(library, kWavToVoxExport)) : nullptr;
  std::u16string vox;
  std::string wavA, voxA;
  if (!convert) {
    kv::diagnostic("talkcore", library ? "Tonelink has no TKXWavToVox" : "Tonelink cannot be loaded");
    result = ttscode::kConverterNotLoaded;
  } else if (!MakeTempFile(u".vox", vox)) {
    result = ttscode::kCreateFileFailed;
  } else if (!toCodePage950(std::u16string(wav), wavA) || !toCodePage950(vox, voxA)) {
    kv::diagnostic("talkcore", "the temporary folder's path cannot be given to Tonelink");
    result = ttscode::kCreateFileFailed;
    deleteFile(vox);
  } else if (convert(wavA.c_str(), voxA.c_str()) != 1) {
    result = ttscode::kCreateFileFailed;
    deleteFile(vox);
  } else {
    result = replaceTarget(vox, target);
  }
  deleteFile(wav);
  // Freed only after the call, since convert points into the library.
  if (library) FreeLibrary(library);
  return result;
}
