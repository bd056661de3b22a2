// KVCtrl_Lite.so as the installation registers it: both ProgIDs create
// their control, the control keys are written, and a form places the text
// box through its host. The slider's stored values and its trackbar's state.
#include <gtest/gtest.h>

#include <cstdlib>

#include "controls/control_ids.h"
#include "controls/host/ole_control.h"
#include "controls/slider/kv_slider.h"
#include "platform/com/apartment.h"
#include "platform/com/class_registry.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/testing/child_process.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/forms/form.h"

namespace {

using kv::com::ComPtr;
using kv::com::Variant;

// Each test registers afresh: it joins a single-threaded apartment, then runs the registration
// tool on the library with its output discarded. A nonzero exit status fails the test.
void registerServer() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const std::string command =
      "'" + kvtest::binDir() + "/kvregsvr' '" + kvtest::binDir() + "/KVCtrl_Lite.so' >/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

TEST(KVCtrlLiteServer, RegistersBothControlsWithTheirControlKeys) {
  registerServer();
  namespace classes = kv::com::classes;
  struct Case {
    const char16_t* progId;
    CLSID clsid;
    const char16_t* bitmap;
  };
  // Each ProgID, the CLSID it must resolve to, and the text its ToolboxBitmap32 value must end
  // with.
  const Case cases[] = {{u"KVCtrl_Lite.KVTextBox.1", CLSID_KVTextBox, u", 102"},
                        {u"KVCtrl_Lite.KVSlider.1", CLSID_KVSlider, u", 105"}};
  for (const Case& c : cases) {
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(c.progId, &clsid), S_OK);
    EXPECT_EQ(clsid, c.clsid);
    const std::u16string key = classes::clsidKey(c.clsid);
    // The values are read as registration wrote them; value_or turns a missing key into a plain
    // mismatch.
    EXPECT_EQ(classes::readDefault(key + u"\\MiscStatus\\1").value_or(u""), u"131473");
    EXPECT_EQ(classes::readDefault(key + u"\\Version").value_or(u""), u"1.0");
    EXPECT_TRUE(classes::readDefault(key + u"\\ToolboxBitmap32").value_or(u"").ends_with(c.bitmap));
    ComPtr<IDispatch> object;
    // Creating each object in process and calling GetVersion by name checks that every registered
    // class loads and dispatches.
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object.putVoid()), S_OK);
    Variant version;
    ASSERT_EQ(kv::com::invokeByName(object.get(), u"GetVersion", DISPATCH_METHOD, {}, &version), S_OK);
  }
  // The type library must be registered under version 1.0.
  EXPECT_TRUE(classes::readDefault(u"TypeLib\\" + kv::com::guidToString(LIBID_KVCTRL_LITELib) + u"\\1.0"));
}

class PlacedForm : public kv::ui::forms::Form {
 public:
  // The box is sized before Load; the test later expects the edit to be 200 pixels wide for 3000
  // twips, at 15 twips a pixel.
  PlacedForm() : Form(u"Form_Test") { box.Move(0, 0, 3000, 1500); }
  kvctrl::OleControl box{*this, u"KVTextBox1", u"KVCtrl_Lite.KVTextBox.1"};
};

TEST(KVCtrlLiteServer, AFormPlacesTheTextBoxAndHearsItsEvents) {
  registerServer();
  kv::ui::initialize();
  PlacedForm form;
  ASSERT_NE(form.box.object(), nullptr);
  int changes = 0;
  // Of the events the host forwards, only Change is counted.
  ASSERT_EQ(form.box.advise(DIID__IKVTextBoxEvents,
                            [&](DISPID id, std::vector<VARIANT*>&) { changes += id == textbox_dispid::kChange; }),
            S_OK);
  form.Load();
  ASSERT_TRUE(form.box.created());
  form.box.put(DISPID_TEXT, Variant(u"hello"));
  Variant hwnd;
  form.box.get(textbox_dispid::kHWnd, &hwnd);
  // hWnd comes back as a 32-bit number and is widened to a handle here.
  HWND edit = reinterpret_cast<HWND>(static_cast<intptr_t>(hwnd.lVal));
  ASSERT_TRUE(IsWindow(edit));
  RECT rc{};
  GetClientRect(edit, &rc);
  EXPECT_EQ(rc.right, 200);  // 3000 twips
  EXPECT_EQ(changes, 0);     // the program's text
  // Selecting the first character and clearing it is an edit to the text, so exactly one Change
  // follows, unlike the program's put above.
  SendMessageW(edit, EM_SETSEL, 0, 1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  EXPECT_EQ(changes, 1);
  form.Unload();
}

TEST(KVSlider, KeepsWhatIsWrittenAndEnablesOnlyOnTrue) {
  kv::ui::initialize();
  KVSlider* made = nullptr;
  ASSERT_EQ(KVSlider::createObject(&made), S_OK);
  auto slider = ComPtr<KVSlider>::attach(made);
  // Written with Max below Min and Value outside both; every value comes back exactly as written.
  slider->put_Value(500);
  slider->put_Max(-3);
  slider->put_Min(10);
  LONG v = 0;
  slider->get_Value(&v);
  EXPECT_EQ(v, 500);
  slider->get_Max(&v);
  EXPECT_EQ(v, -3);
  slider->get_Min(&v);
  EXPECT_EQ(v, 10);
  HWND parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 400, 100, nullptr, nullptr, nullptr, nullptr);
  HWND window = nullptr;
  ASSERT_EQ(slider->CreateControlWindow(parent, nullptr, &window), S_OK);
  HWND trackbar = slider->child();
  ASSERT_NE(trackbar, nullptr);
  struct Case {
    VARIANT_BOOL value;
    bool enabled;
  };
  // Each value differs from the one before it, because put_Enabled skips an unchanged value; 1 is
  // nonzero yet disables.
  for (const Case& c :
       {Case{VARIANT_FALSE, false}, Case{VARIANT_TRUE, true}, Case{1, false}, Case{VARIANT_TRUE, true}}) {
    slider->put_Enabled(c.value);
    EXPECT_EQ(IsWindowEnabled(trackbar) != FALSE, c.enabled) << c.value;
  }
  BSTR version = nullptr;
  slider->GetVersion(&version);
  EXPECT_EQ(kv::com::bstrView(version), u"1.02");
  SysFreeString(version);
  slider->DestroyControlWindow();
  DestroyWindow(parent);
}

}  // namespace
