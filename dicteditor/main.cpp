// KV_UserDefine: the pronunciation dictionary editor.
//   KV_UserDefine [/nocheck] [/all] [/gb]
// /nocheck: Zhuyin is checked against the Zhuyin symbols only, not by the
// conversion library's syllable parser; /all and /gb: which word and pinyin
// fields of an imported table are taken (both pairs, or the second).
#include "dicteditor/phonedit_app.h"

int main(int argc, char** argv) {
  CPhoneditApp app;
  return app.Main(argc, argv);
}
