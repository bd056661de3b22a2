/*
 * Looks up the English text of an error code by a linear scan of a small table; a code that is not
 * listed, such as KV_ERR_RESIZE or KV_ERR_NONE, gets the empty text.
 */
#include "shared/error_code.h"

namespace {

struct CodeText {
  LONG code;
  const WCHAR* text;
};

constexpr CodeText kTexts[] = {
    {KV_ERR_UNKNOWN, u"Unknown Error !"},
    {KV_ERR_OUT_OF_MEMORY, u"Out of Memory !"},
    {KV_ERR_FILE_NOT_EXIST, u"File not exist !"},
    {KV_ERR_FILENAME_INVALID, u"filename invalid !"},
    {KV_ERR_UNKNOWN_FILE_TYPE, u"Unknown File Type !"},
    {KV_ERR_CANT_CREATE, u"Can't create file"},
    {KV_ERR_CANT_OPEN, u"Can't open file"},
    {KV_ERR_CANT_WRITE, u"Can't write file"},
    {KV_ERR_SEEK, u"Error in seeking file"},
    {KV_ERR_SEEK_SET, u"Error in seek-set"},
    {KV_ERR_FILE_EMPTY, u"File is empty"},
    {KV_ERR_FOLDER_NOT_EXIST, u"Folder not exist !"},
    {KV_ERR_FOLDERNAME_INVALID, u"folder name invalid !"},
};

}  // namespace

const WCHAR* CErrorCode::Text(LONG code) const {
  // Each code appears once, so the first match is the only one.
  for (const auto& entry : kTexts) {
    if (entry.code == code) return entry.text;
  }
  return u"";
}
