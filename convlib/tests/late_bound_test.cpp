// The server as the suite's programs meet it: registered with kvregsvr,
// created by ProgID, called late bound by DISPID (the reading application's
// KVFile, the dictionary editor's KVHPinZYin and KVWordZYin), and driven from
// the shell with kvcall.
#include <gtest/gtest.h>

#include "convlib/frame/class_ids.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/com/apartment.h"
#include "platform/com/class_registry.h"
#include "platform/com/creation.h"
#include "platform/testing/child_process.h"

namespace {

using convlibtest::callId;
using convlibtest::createByProgId;
using convlibtest::hostPath;
using convlibtest::tool;
using convlibtest::writeBytes;
using kv::com::ComPtr;
using kv::com::Variant;

// Each test joins a single-threaded apartment and registers the server before creating anything;
// CoUninitialize in TearDown pairs with the CoInitializeEx.
class LateBound : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    convlibtest::registerServer();
  }
  void TearDown() override { CoUninitialize(); }
};

// name builds the ProgIDs and registry texts checked below; version is the exact text GetVersion
// must return, which differs between classes, e.g. "1.01" for KVHPinZYin and "1.00.000" for
// KVUniBig5.
struct ClassCase {
  const char16_t* name;
  const CLSID* clsid;
  const char16_t* version;
};
const ClassCase kClasses[] = {
    {u"KVBig5GB", &CLSID_KVBig5GB, u"1.00"},       {u"KVHPinFake", &CLSID_KVHPinFake, u"1.00"},
    {u"KVHPinZYin", &CLSID_KVHPinZYin, u"1.01"},   {u"KVCodePg", &CLSID_KVCodePg, u"1.00"},
    {u"KVUniBig5", &CLSID_KVUniBig5, u"1.00.000"}, {u"KVKeyTable", &CLSID_KVKeyTable, u"1.00"},
    {u"KVWordZYin", &CLSID_KVWordZYin, u"1.00"},   {u"KVHPinTPin", &CLSID_KVHPinTPin, u"1.00"},
    {u"KVZYinWord", &CLSID_KVZYinWord, u"1.00"},   {u"KVFile", &CLSID_KVFile, u"1.00"},
    {u"KVHPinData", &CLSID_KVHPinData, u"1.03"},
};

TEST_F(LateBound, ElevenClassesRegisteredAndCreatable) {
  namespace classes = kv::com::classes;
  EXPECT_EQ(classes::readDefault(u"TypeLib\\{75BE12CF-4A87-4A7B-B5E9-F82B92165C9E}\\1.0"),
            std::u16string(u"KV-R KVConvLib 1.1 Type Library"));
  for (const ClassCase& c : kClasses) {
    const std::u16string name(c.name);
    // SCOPED_TRACE takes a narrow string; the unit-by-unit copy keeps the text intact only because
    // every class name is ASCII.
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    // Each class must have its CLSID key named "<name> Class", a versioned ProgID ending ".1", a
    // version-independent ProgID, the shared type library, and a CurVer entry that leads from the
    // independent ProgID to the versioned one.
    const std::u16string key = classes::clsidKey(*c.clsid);
    EXPECT_EQ(classes::readDefault(key), name + u" Class");
    EXPECT_EQ(classes::readDefault(key + u"\\ProgID"), u"KVConvLib." + name + u".1");
    EXPECT_EQ(classes::readDefault(key + u"\\VersionIndependentProgID"), u"KVConvLib." + name);
    EXPECT_EQ(classes::readDefault(key + u"\\TypeLib"), std::u16string(u"{75BE12CF-4A87-4A7B-B5E9-F82B92165C9E}"));
    EXPECT_EQ(classes::readDefault(u"KVConvLib." + name + u"\\CurVer"), u"KVConvLib." + name + u".1");
    // Both ProgIDs create the class; GetVersion (DISPID 1) answers without a
    // handle.
    for (const std::u16string& progId : {u"KVConvLib." + name + u".1", u"KVConvLib." + name}) {
      ComPtr<IDispatch> object = createByProgId(progId.c_str());
      ASSERT_TRUE(object);
      HRESULT hr = E_FAIL;
      // An empty argument list; the result arrives as a VARIANT and the HRESULT through hr.
      Variant version = callId(object.get(), 1, {}, &hr);
      EXPECT_EQ(hr, S_OK);
      ASSERT_EQ(version.vt, VT_BSTR);
      EXPECT_EQ(kv::com::bstrView(version.bstrVal), std::u16string_view(c.version));
    }
  }
}

TEST_F(LateBound, ReadingApplicationOpensFilesOfEachEncoding) {
  ComPtr<IDispatch> file = createByProgId(u"KVConvLib.KVFile.1");
  ASSERT_TRUE(file);
  EXPECT_EQ(callId(file.get(), 5, {Variant(LONG{1})}).lVal, 1);  // AllocHdl(1)
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each file holds the same two characters in a different encoding, told apart by the file name;
  // each one must read back identically.
  const Case cases[] = {{"u16.txt", std::string("\xFF\xFE\x60\x4F\x7D\x59", 6)},
                        {"u8.txt", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD"},
                        {"big5.txt", "\xA7\x41\xA6\x6E"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The object is given the drive-letter path, while hostPath maps that same path to where
    // writeBytes puts the file on the host.
    const std::string path = std::string("C:\\Docs\\") + c.name;
    writeBytes(hostPath(path), c.bytes);
    HRESULT hr = E_FAIL;
    Variant opened =
        callId(file.get(), 0xA, {Variant(LONG{0}), Variant(std::u16string(path.begin(), path.end()))}, &hr);
    EXPECT_EQ(hr, S_OK);
    // A successful open is reported as 1, not as VARIANT_TRUE.
    EXPECT_EQ(opened.boolVal, 1);
    Variant text = callId(file.get(), 0x15, {Variant(LONG{0})}, &hr);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(kv::com::bstrView(text.bstrVal), u"你好");
  }
  // A folder dropped as a file: an error, not an empty text.
  HRESULT hr = E_FAIL;
  // A path that names a folder still answers S_OK, but with a false result.
  Variant opened = callId(file.get(), 0xA, {Variant(LONG{0}), Variant(u"C:\\Docs")}, &hr);
  EXPECT_EQ(hr, S_OK);
  EXPECT_EQ(opened.boolVal, 0);
  // A handle the table does not hold: S_FALSE and 0.
  opened = callId(file.get(), 0xA, {Variant(LONG{4}), Variant(u"C:\\Docs\\u8.txt")}, &hr);
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(opened.boolVal, 0);
}

TEST_F(LateBound, DictionaryEditorConvertsPinyinAndZhuyin) {
  ComPtr<IDispatch> hpin = createByProgId(u"KVConvLib.KVHPinZYin.1");
  ASSERT_TRUE(hpin);
  EXPECT_EQ(callId(hpin.get(), 5, {Variant(LONG{1})}).lVal, 1);
  // The conversion must round-trip: the Zhuyin produced here is fed back and must give the
  // original pinyin text.
  Variant zhuyin = callId(hpin.get(), 20, {Variant(LONG{0}), Variant(u"ni3 hao3")});
  EXPECT_EQ(kv::com::bstrView(zhuyin.bstrVal), u"ㄋㄧˇ ㄏㄠˇ");
  Variant pinyin = callId(hpin.get(), 21, {Variant(LONG{0}), Variant(u"ㄋㄧˇ ㄏㄠˇ")});
  EXPECT_EQ(kv::com::bstrView(pinyin.bstrVal), u"ni3 hao3");
  Variant valid = callId(hpin.get(), 52, {Variant(LONG{0}), Variant(u"ㄋㄧˇ ㄏㄠˇ")});
  EXPECT_EQ(valid.vt, VT_BOOL);
  EXPECT_EQ(valid.boolVal, VARIANT_TRUE);
  HRESULT hr = E_FAIL;
  // Handle 9 was never allocated, so the call answers S_FALSE and a false result.
  valid = callId(hpin.get(), 52, {Variant(LONG{9}), Variant(u"ㄋㄧˇ")}, &hr);
  EXPECT_EQ(hr, S_FALSE);
  EXPECT_EQ(valid.boolVal, VARIANT_FALSE);
}

TEST_F(LateBound, KvcallDrivesTheConversionClasses) {
  // A second module is registered before the calls.
  ASSERT_EQ(tool("kvregsvr", {kvtest::binDir() + "/UniBig5Conv.so"}).status, 0);
  struct Case {
    std::initializer_list<std::string> args;
    std::string out;
  } cases[] = {
      {{"KVConvLib.KVBig5GB.1", "AllocHdl", "1", ";", "ToGBK2", "0", "什麽時候發現", ";", "ToBig5", "0", "发现", ";",
        "IsBreakSymbolUnicode", "0", "65292"},
       "1\n什么时候发现\n發現\n-1\n"},
      {{"KVConvLib.KVCodePg.1", "IsChineseCode", "257", "0", ";", "IsChineseWord", "a", "0"}, "-1\n0\n"},
      {{"KVConvLib.KVHPinTPin.1", "AllocHdl", "1", ";", "LoadTBL", "0", "", ";", "ToWJay", "0", "qu4", "-1", ";",
        "ToYLun", "0", "bo2", "-1"},
       "1\n1\nch'u4\nbwo2\n"},
      {{"KVConvLib.KVHPinFake.1", "AllocHdl", "1", ";", "ToFakeTone", "0", "ni3 hao3", "0", ";", "FakeLoadTBL", "0", "",
        ";", "FakeToHPin", "0", "nǐ hǎo"},
       "1\nnǐ hǎo\n0\nni3 hao3\n"},
      {{"KVConvLib.KVHPinData.1", "AllocHdl", "1", ";", "IsValidKey", "0", "lue3"}, "1\n-1\n"},
      {{"KVConvLib.KVUniBig5.1", "AllocHdl", "1", ";", "ConvText", "0", "发现\n这个", "0", "-1", ";", "GetErrID", "5"},
       "1\n發現這個\n-1\n"},
  };
  for (const Case& c : cases) {
    // tool runs the program as a child process and returns its exit status, standard output and
    // error text; the error text is printed on failure.
    const auto out = tool("kvcall", c.args);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, c.out);
  }
}

TEST_F(LateBound, KvcallScriptsTheClasses) {
  writeBytes(hostPath("C:\\Docs\\notes.txt"), "\xEF\xBB\xBFhello \xE4\xBD\xA0\xE5\xA5\xBD");
  // OpenFile prints 1, ReadBuf prints the text without its mark, and SaveFile prints an empty
  // line.
  auto out = tool("kvcall", {"KVConvLib.KVFile.1", "AllocHdl", "1", ";", "OpenFile", "0", "C:\\Docs\\notes.txt", ";",
                             "ReadBuf", "0", ";", "SaveFile", "0"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "1\n1\nhello 你好\n\n");

  out = tool("kvcall", {"KVConvLib.KVHPinZYin.1", "AllocHdl", "1", ";", "ToHanPin", "0", "ㄋㄧˇ ㄏㄠˇ", ";", "ToZhuYin",
                        "0", "ni3 hao3", ";", "IsValidHPinKey", "0", "ba1", ";", "ZhuYinSymbToKey", "0", "ㄅㄚˇ"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, "1\nni3 hao3\nㄋㄧˇ ㄏㄠˇ\n-1\n183\n");

  // An unknown method, an argument of the wrong type and a bad argument
  // count each give an error line; the other calls still run, and the
  // status says so.
  out = tool("kvcall",
             {"KVConvLib.KVBig5GB.1", "Nothing", ";", "GetVersion", ";", "ToGBK2", "abc", "x", ";", "GetVersion", "1"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "error 0x80020006\n1.00\nerror 0x80020005\nerror 0x8002000E\n");

  // A ProgID that cannot be resolved gives one error line and status 1; no call is attempted.
  out = tool("kvcall", {"KVConvLib.NoSuchClass.1", "GetVersion"});
  EXPECT_EQ(out.status, 1);
  EXPECT_EQ(out.out, "error 0x800401F3\n");
  // Status 2 marks a command line with no call at all or with an empty call after the last ";", as
  // opposed to 1 for calls that failed.
  EXPECT_EQ(tool("kvcall", {"KVConvLib.KVFile.1"}).status, 2);
  EXPECT_EQ(tool("kvcall", {"KVConvLib.KVFile.1", "GetVersion", ";"}).status, 2);
}

TEST_F(LateBound, UnregistrationRemovesTheKeys) {
  // Registration from SetUp is undone here; afterwards neither the ProgID nor the type library key
  // is readable, and creation by ProgID fails.
  ASSERT_EQ(tool("kvregsvr", {"/u", kvtest::binDir() + "/KVConvLib.so"}).status, 0);
  EXPECT_FALSE(kv::com::classes::readDefault(u"KVConvLib.KVFile.1").has_value());
  EXPECT_FALSE(kv::com::classes::readDefault(u"TypeLib\\{75BE12CF-4A87-4A7B-B5E9-F82B92165C9E}").has_value());
  EXPECT_FALSE(createByProgId(u"KVConvLib.KVFile.1"));
}

}  // namespace
