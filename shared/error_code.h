// CErrorCode: the numbered error holder that every class of the shared
// library embeds. Failures are never thrown: the owner stores the code of its
// last failure here, returns 0 or the code, and calls the OnError hook.
#pragma once

#include "platform/win32/types.h"

// File error codes of the suite and their fixed English texts (Text()).
constexpr LONG KV_ERR_NONE = 0;
constexpr LONG KV_ERR_UNKNOWN = -1000;
constexpr LONG KV_ERR_OUT_OF_MEMORY = -1001;
constexpr LONG KV_ERR_RESIZE = -1002;  // a buffer could not grow; has no text
constexpr LONG KV_ERR_FILE_NOT_EXIST = -1005;
constexpr LONG KV_ERR_FILENAME_INVALID = -1006;
constexpr LONG KV_ERR_UNKNOWN_FILE_TYPE = -1007;
constexpr LONG KV_ERR_CANT_CREATE = -1015;
constexpr LONG KV_ERR_CANT_OPEN = -1016;
constexpr LONG KV_ERR_CANT_WRITE = -1017;
constexpr LONG KV_ERR_SEEK = -1018;
constexpr LONG KV_ERR_SEEK_SET = -1019;
constexpr LONG KV_ERR_FILE_EMPTY = -1020;
constexpr LONG KV_ERR_FOLDER_NOT_EXIST = -1052;
constexpr LONG KV_ERR_FOLDERNAME_INVALID = -1053;

class CErrorCode {
 public:
  CErrorCode() = default;
  virtual ~CErrorCode() = default;

  virtual LONG GetCode() const { return code_; }
  // Told about every failure the owner records; does nothing here.
  virtual void OnError(LONG /*code*/) {}
  // The English text of a code: "File not exist !" for -1005, the empty text
  // for a code without one (-1002 and 0 included). Static storage.
  virtual const WCHAR* Text(LONG code) const;

  // Stores a code and tells the hook; for owners that report a failure.
  void Fail(LONG code) {
    code_ = code;
    OnError(code);
  }
  // Stores a code without telling the hook (0 after a success).
  void SetCode(LONG code) { code_ = code; }

 private:
  LONG code_ = 0;
};
