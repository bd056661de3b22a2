// The adapters over the neighbours: the speech wrapper reached by DISPID
// (against a recording double, and absent), the conversion library's file
// and Zhuyin classes (the real server, registered in the test's root), and
// the shared library's services the dialog programs rely on.
#include <gtest/gtest.h>

#include "mainprog/kit/services/conv_lib.h"
#include "mainprog/kit/services/shared_services.h"
#include "mainprog/kit/services/speech_wrapper.h"
#include "mainprog/kit/tests/kit_test_support.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/com_object.h"
#include "platform/testing/child_process.h"

namespace {

using kittest::host;
using kittest::runTool;
using kittest::writeBytes;

// One recorded call: the DISPID and the arguments in declaration order.
struct Call {
  // The DISPID the wrapper invoked, which the test compares against the expected list entry at the
  // same index.
  DISPID id;
  std::vector<kv::com::Variant> args;
};

// An IDispatch that records what it is asked and answers numbers.
class RecordingRvtts final : public kv::com::ComObject<RecordingRvtts, IDispatch> {
 public:
  // The double reports no type info, and the two methods below return E_NOTIMPL, so the wrapper
  // can only reach it through Invoke with fixed DISPIDs.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    // Every wrapper call must be a plain method call, never a property get or put.
    EXPECT_EQ(flags, DISPATCH_METHOD);
    Call call{id, {}};
    // COM puts the last argument first in rgvarg, so this loop walks from cArgs-1 down to 0;
    // writing the test as i-- > 0 ends at index 0 without the unsigned index wrapping.
    for (UINT i = params->cArgs; i-- > 0;) call.args.emplace_back(params->rgvarg[i]);  // they travel reversed
    calls.push_back(std::move(call));
    if (result) {
      result->vt = VT_I4;
      // DISPID 9 answers 0, so IsStop reads as not stopped. Every other DISPID answers 40 + id, so
      // a returned value names its caller: GetOutputFormat's 59 comes from DISPID 19, and
      // TextOutsc's 61 comes from 21.
      result->lVal = id == 9 ? 0 : 40 + static_cast<LONG>(id);
    }
    return S_OK;
  }
  std::vector<Call> calls;
};

TEST(SpeechWrapper, EachMethodByItsDispid) {
  RecordingRvtts* made = nullptr;
  ASSERT_EQ(RecordingRvtts::createObject(&made), S_OK);
  auto double_ = kv::com::ComPtr<RecordingRvtts>::attach(made);
  // The wrapper is built straight over the double, so this test needs no Create call and never
  // initializes COM.
  CSpeechWrapper tts(double_.get());
  tts.SetUseSAPI(1);
  tts.Break();
  tts.Pause();
  tts.Resume();
  EXPECT_EQ(tts.IsStop(), 0);
  tts.SetWavLenOfChi(10);
  tts.SetWavLenOfEng(100);
  tts.SetOutputFormat(22);
  EXPECT_EQ(tts.GetOutputFormat(), 59);
  tts.ShowLastError(-41);
  EXPECT_EQ(tts.TextOutsc(u"你好"), 61);
  tts.TextOutWav(u"t", u"C:\\o.wav");
  tts.File2sc(u"C:\\in.txt");
  tts.TextOutMP3(u"t", u"C:\\o.mp3");
  tts.SetFreqEx(50, true);
  tts.SetVolumeEx(80, false);
  tts.SetRoleID(RoleGilda);
  tts.SetWellXML(false);
  tts.SetNumberSpkChinese(true);
  tts.SetNumberSpkFormat(NumAsDigit);
  tts.SetEnglishSpkFormat(EngAsLetter);
  tts.SetEventHandler(0x1234, 100);

  // One DISPID per wrapper call above, in call order, so calls[i] is the i-th call: index 10 is
  // TextOutsc, 14 SetFreqEx, 16 SetRoleID, 21 SetEventHandler.
  const std::vector<DISPID> ids = {2, 5, 7, 8, 9, 13, 14, 18, 19, 20, 21, 22, 23, 25, 33, 34, 50, 65, 71, 73, 75, 100};
  ASSERT_EQ(double_->calls.size(), ids.size());
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(double_->calls[i].id, ids[i]) << i;
  auto arg = [&](size_t call, size_t index) -> const kv::com::Variant& { return double_->calls[call].args[index]; };
  EXPECT_EQ(arg(0, 0).vt, VT_I4);
  EXPECT_EQ(arg(0, 0).lVal, 1);
  // Text travels as a BSTR holding the caller's UTF-16 unchanged.
  EXPECT_EQ(arg(10, 0).vt, VT_BSTR);
  EXPECT_EQ(kv::com::bstrView(arg(10, 0).bstrVal), u"你好");
  // The second argument of TextOutWav, the output path.
  EXPECT_EQ(kv::com::bstrView(arg(11, 1).bstrVal), u"C:\\o.wav");
  EXPECT_EQ(arg(14, 0).lVal, 50);  // pitch first, then the truth value
  // A C++ bool becomes VT_BOOL with VARIANT_TRUE (-1), not the integer 1.
  EXPECT_EQ(arg(14, 1).vt, VT_BOOL);
  EXPECT_EQ(arg(14, 1).boolVal, VARIANT_TRUE);
  EXPECT_EQ(arg(15, 1).boolVal, VARIANT_FALSE);
  // SetRoleID sends the enum's value, 102 for RoleGilda.
  EXPECT_EQ(arg(16, 0).lVal, 102);
  // Call 18 is SetNumberSpkChinese, whose true also becomes VARIANT_TRUE.
  EXPECT_EQ(arg(18, 0).boolVal, VARIANT_TRUE);
  // SetEventHandler passes the handle first and then the second number.
  EXPECT_EQ(arg(21, 0).lVal, 0x1234);
  EXPECT_EQ(arg(21, 1).lVal, 100);
}

TEST(SpeechWrapper, AbsentWrapper) {
  // COM is initialized here, so Create's failure comes from the absent class and not from an
  // uninitialized apartment.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  CSpeechWrapper tts;
  EXPECT_FALSE(tts.Create());
  EXPECT_FALSE(CSpeechWrapper::IsInstalled());
  // An uncreated wrapper answers with kNotCalled and not with a server value.
  EXPECT_EQ(tts.TextOutsc(u"x"), CSpeechWrapper::kNotCalled);
  EXPECT_EQ(tts.IsStop(), 1);  // a poll for the end of a reading ends
  CoUninitialize();
}

// Each test runs in an initialized STA after kvregsvr has registered KVConvLib.so; the tool's exit
// status must be 0 or the test stops.
class ConvLib : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(runTool("kvregsvr", {kvtest::binDir() + "/KVConvLib.so"}).status, 0);
  }
  void TearDown() override { CoUninitialize(); }
};

TEST_F(ConvLib, MainProgramReadsFilesOfEachEncoding) {
  CKVFileClient file;
  ASSERT_TRUE(file.Create());
  // Three byte forms that must all read back as 你好: one opens with the UTF-16 little-endian
  // byte-order mark, one with the UTF-8 mark, and one has no mark at all.
  for (const std::string& bytes :
       {std::string("\xFF\xFE\x60\x4F\x7D\x59", 6), std::string("\xEF\xBB\xBF你好"), std::string("\xA7\x41\xA6\x6E")}) {
    // Each pass overwrites the same file and reopens it, so one client object serves all three
    // encodings.
    writeBytes(host(u"C:\\Docs\\in.txt"), bytes);
    EXPECT_TRUE(file.OpenFile(u"C:\\Docs\\in.txt"));
    EXPECT_EQ(file.ReadBuf(), u"你好");
  }
  // A missing file makes OpenFile return false instead of keeping the earlier content open.
  EXPECT_FALSE(file.OpenFile(u"C:\\Docs\\missing.txt"));
}

TEST_F(ConvLib, DictionaryEditorConvertsByDispid) {
  CHPinZYinClient hpin;
  ASSERT_TRUE(hpin.Create());
  // Tone numbers turn into Zhuyin tone marks, and the space between syllables is kept.
  EXPECT_EQ(hpin.ToZhuYin(u"ni3 hao3"), u"ㄋㄧˇ ㄏㄠˇ");
  EXPECT_EQ(hpin.IsValidZYinSymb(u"ㄋㄧˇ ㄏㄠˇ"), VARIANT_TRUE);
  // IsValidZYinSymb gives a VARIANT_BOOL, so text outside the Zhuyin symbols yields VARIANT_FALSE.
  EXPECT_EQ(hpin.IsValidZYinSymb(u"xyz"), VARIANT_FALSE);
  CWordZYinClient words;
  ASSERT_TRUE(words.Create());
  // LoadTBL fails both for a missing file and for a file that exists but is not a table.
  EXPECT_FALSE(words.LoadTBL(u"C:\\Docs\\missing.tbl"));
  writeBytes(host(u"C:\\Docs\\bad.tbl"), "not a table");
  EXPECT_FALSE(words.LoadTBL(u"C:\\Docs\\bad.tbl"));
  EXPECT_EQ(words.ToZhuYin(u"你"), u"");  // no table: nothing known
}

// Unlike the fixture, this test skips the kvregsvr step and expects Create to fail without raising
// an error.
TEST(ConvLibAbsent, CreationFailsQuietly) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  CKVFileClient file;
  EXPECT_FALSE(file.Create());
  EXPECT_FALSE(file.OpenFile(u"C:\\x.txt"));
  // After a failed Create, ReadBuf yields an empty string.
  EXPECT_EQ(file.ReadBuf(), u"");
  CoUninitialize();
}

TEST(SharedServices, WhatTheDialogProgramsRelyOn) {
  CCmdLineArgs args(0);
  // Splitting on '-' gives 2024, 06 and 01; GetAt counts from 0, so index 1 is "06".
  EXPECT_EQ(args.Parse(u"2024-06-01", u'-'), 3);
  EXPECT_EQ(args.GetAt(1), u"06");
  CCmdLineArgs switches(0);
  // The quoted path with spaces stays one token, so the count is 3 and not 4.
  EXPECT_EQ(switches.Parse(u"/nocheck \"C:\\My Files\\a.dic\" /all", u' '), 3);
  // "check" is found inside "/nocheck", so Find matches part of a token.
  EXPECT_TRUE(switches.Find(u"check", 0));
  // Token 2 is "/all", so this miss shows the match is case-sensitive.
  EXPECT_FALSE(switches.Find(u"/ALL", 2));
  // There is no token at index 3 or beyond.
  EXPECT_FALSE(switches.Find(u"/all", 3));
  // The last backslash and the name after it are dropped, and a bare name yields an empty folder.
  EXPECT_EQ(FolderOfPath(u"C:\\a\\b.txt"), u"C:\\a");
  EXPECT_EQ(FolderOfPath(u"b.txt"), u"");
  // Only the text after the last dot counts, so "a.b.dic" gives "dic".
  EXPECT_EQ(GetFileExtension(u"a.b.dic"), u"dic");
  EXPECT_EQ(GetFileExtension(u"noext"), u"");
  writeBytes(host(u"C:\\Docs\\x.txt"), "x");
  EXPECT_TRUE(FileExists(u"C:\\Docs\\x.txt"));
  // FileExists is also true for a folder.
  EXPECT_TRUE(FileExists(u"C:\\Docs"));
  EXPECT_FALSE(FileExists(u"C:\\Docs\\y.txt"));
  // Length -1 means a null-terminated input; code page 950 decodes these Big5 bytes to 你好.
  CWideMultiConv big5("\xA7\x41\xA6\x6E", -1, 950);
  EXPECT_EQ(std::u16string(big5.GetWide()), u"你好");
}

}  // namespace
