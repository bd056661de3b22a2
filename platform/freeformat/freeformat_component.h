// The MP3 encoder component (FreeFormat.so): a stand-in of ours, over LAME,
// for the outside in-process component that the speech wrapper and the
// reading application create as "FreeFormat.iFreeFormat.1". Its one method,
// WaveToMp3 (DISPID 1), takes the WAV path, the MP3 path and four option
// strings ("if44.1", "iBw32", "iLevel5", "iOM_M" from every caller) and
// answers "i_SUCCESS", or an error text starting "i_ERROR" with the MP3 file
// left as it was.
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"

inline constexpr CLSID CLSID_iFreeFormat = kv::com::guid("{24A2BBB1-BA82-4B60-9BBD-A23926CF5A9F}");
inline constexpr IID IID_IiFreeFormat = kv::com::guid("{40B38FD6-95DD-4D0C-8FD4-8A0CF24E7841}");

class IiFreeFormat : public IDispatch {
 public:
  static constexpr IID iid = IID_IiFreeFormat;
  virtual HRESULT STDMETHODCALLTYPE WaveToMp3(BSTR wavPath, BSTR mp3Path, BSTR sampleRate, BSTR bitRate, BSTR level,
                                              BSTR mode, BSTR* answer) = 0;

 protected:
  ~IiFreeFormat() = default;
};

namespace kv::freeformat {

inline constexpr char16_t kSuccess[] = u"i_SUCCESS";

}  // namespace kv::freeformat
