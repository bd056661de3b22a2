// CUniBig5Client: the holder of the outside Unicode-to-Big5 converter
// component (class {E2F6858E-370A-4AFC-BC5B-A2BB58E0A98F}, made in-process).
// It is connected when the component was made and answered version "1.6" or
// "1.81"; a client that is not connected converts nothing (callers keep the
// text as it is). Not thread-safe: the engine calls it under a lock of its
// own.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/unknown.h"
#include "platform/unibig5/unibig5_component.h"

class CUniBig5Client {
 public:
  enum Error { kNone = 0, kNotMade = -1, kVersionRefused = -2 };

  // Initialises COM on the calling thread, makes the component and asks its
  // version; when connected, loads its lists from the Windows system folder.
  CUniBig5Client();
  // Releases the component; uninitialises COM when it was initialised on the
  // destroying thread.
  ~CUniBig5Client();
  CUniBig5Client(const CUniBig5Client&) = delete;
  CUniBig5Client& operator=(const CUniBig5Client&) = delete;

  bool Connected() const { return connected_; }
  int GetError() const { return error_; }
  // The component loads "<folder>\Mylist2.txt" and "<folder>\Mylist2.phr";
  // the folder is used as given.
  void SetPath(std::u16string_view folder);
  // The component's conversion of the text; empty when not connected or when
  // a call fails.
  std::u16string Convert(std::u16string_view text);

 private:
  kv::com::ComPtr<IUniBig5ConverterComponent> component_;
  bool connected_ = false;
  int error_ = kNone;
  bool comInitialised_ = false;
  DWORD comThread_ = 0;
};
