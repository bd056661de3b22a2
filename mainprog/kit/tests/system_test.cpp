// The small system modules: the index sort, words and colours, special
// folders, font families and the open and save dialogs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "mainprog/kit/app_dlg_x.h"
#include "mainprog/kit/app_system.h"
#include "mainprog/kit/tests/kit_test_support.h"
#include "platform/ui/core/application.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/services/file_dialog.h"
#include "platform/win32/special_folders.h"

namespace {

// SortStrings returns the 1-based positions of the items in sorted order; equal items keep their
// input order, so with case ignored "A" (2) stays before "a" (3), and a prefix such as "ar pl" (4)
// sorts first.
TEST(AppSort, GapSortOfPositions) {
  struct Case {
    std::vector<std::u16string> items;
    bool ignoreCase;
    std::vector<int32_t> positions;
  };
  const Case cases[] = {
      {{u"b", u"A", u"a"}, true, {2, 3, 1}},
      {{u"b", u"A", u"a"}, false, {2, 3, 1}},
      {{u"only"}, false, {1}},
      {{u"Liberation Serif", u"AR PL UMing TW", u"DejaVu Sans", u"ar pl"}, true, {4, 2, 3, 1}},
      {{}, false, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(AppSort::SortStrings(c.items, c.ignoreCase), c.positions);
  int32_t a = 1, b = 2;
  AppSort::SwapValues(a, b);
  // 21 means a became 2 and b became 1.
  EXPECT_EQ(a * 10 + b, 21);
}

TEST(AppUtils, WordsAndColours) {
  struct Case {
    uint32_t value;
    int32_t lo, hi;
  };
  // Both halves come back unsigned: all bits set gives 0xFFFF each, never -1.
  for (const Case& c : {Case{0x12345678u, 0x5678, 0x1234}, Case{0xFFFFFFFFu, 0xFFFF, 0xFFFF},
                        Case{0x80000000u, 0, 0x8000}, Case{0x0000FFFFu, 0xFFFF, 0}}) {
    EXPECT_EQ(AppUtils::LoWord(static_cast<int32_t>(c.value)), c.lo);
    EXPECT_EQ(AppUtils::HiWord(static_cast<int32_t>(c.value)), c.hi);
  }
  kv::ui::initialize();
  // The top bit marks a system colour index, so 0x8000000F maps to colour 15, and a plain colour
  // passes through unchanged.
  EXPECT_EQ(AppUtils::TranslateColor(static_cast<int32_t>(0x8000000Fu)), static_cast<int32_t>(GetSysColor(15)));
  EXPECT_EQ(AppUtils::TranslateColor(0xFF), 0xFF);
  EXPECT_TRUE(AppUtils::HasBlank(u"a b"));
  // Only a space counts as a blank; a tab does not.
  EXPECT_FALSE(AppUtils::HasBlank(u"a\tb"));
  // These calls are checked only for running without failure; their results are not compared.
  AppUtils::IsSmallFonts();
  AppCurs::SetHandCursor();
}

TEST(SysDirs, SpecialFolders) {
  const std::u16string documents = SysDirs::GetSpecialFolder(CSIDL_PERSONAL);
  ASSERT_FALSE(documents.empty());
  // The folder comes back with a trailing backslash, and it must exist on the host.
  EXPECT_EQ(documents.back(), u'\\');
  EXPECT_TRUE(std::filesystem::is_directory(kittest::host(documents)));
  // An id the call cannot resolve gives an empty string.
  EXPECT_EQ(SysDirs::GetSpecialFolder(0x7F), u"");
}

TEST(AppFont, FamiliesOnceEach) {
  kv::ui::initialize();
  const auto names = AppFont::GetFontNames(nullptr);
  ASSERT_FALSE(names.empty());
  EXPECT_NE(std::find(names.begin(), names.end(), u"Liberation Sans"), names.end());
  auto sorted = names;
  std::sort(sorted.begin(), sorted.end());
  // Sorting a copy and finding no equal neighbours shows that each family appears once.
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
}

TEST(AppDlgX, FiltersFlagsAndCancel) {
  auto dialogs = std::make_shared<kv::ui::ScriptedFileDialogs>();
  // The scripted service answers every dialog until the old service is put back below.
  auto previous = kv::ui::setFileDialogService(dialogs);
  dialogs->answer(u"C:\\Docs\\a.txt");
  EXPECT_EQ(AppDlgX::ShowOpenDialog(nullptr, u"All Files (*.*)|*.*", u"開啟檔案", u"C:\\Docs", 1, 0x1800),
            u"C:\\Docs\\a.txt");
  dialogs->cancel();
  EXPECT_EQ(
      AppDlgX::ShowSaveDialog(nullptr, u"Text files (*.txt)|*.txt|LRC Files (*.lrc)|*.lrc", u"另存新檔", u"", 0, 0x800),
      u"0");
  dialogs->answer(u"C:\\" + std::u16string(600, u'x') + u".txt");  // longer than the 500-character buffer
  // A name longer than the buffer is handled like a cancel, giving "0".
  EXPECT_EQ(AppDlgX::ShowSaveDialog(nullptr, u"MP3 Files (*.mp3)|*.mp3", u"另存新檔", u"", 1, 0), u"0");
  kv::ui::setFileDialogService(previous);

  // The scripted service keeps each request it was given, so they can still be checked after it is
  // swapped out.
  ASSERT_EQ(dialogs->requests.size(), 3u);
  const auto& open = dialogs->requests[0];
  EXPECT_FALSE(open.save);
  ASSERT_EQ(open.filters.size(), 1u);
  EXPECT_EQ(open.filters[0].first, u"All Files (*.*)");
  EXPECT_EQ(open.filters[0].second, u"*.*");
  EXPECT_EQ(open.filterIndex, 1);
  EXPECT_EQ(open.initialFolder, u"C:\\Docs");
  EXPECT_EQ(open.title, u"開啟檔案");
  // The open dialog always adds OFN_HIDEREADONLY to the caller's flags, and the save dialog also
  // adds OFN_OVERWRITEPROMPT.
  EXPECT_EQ(open.flags, 0x1800u | OFN_HIDEREADONLY);
  const auto& save = dialogs->requests[1];
  EXPECT_TRUE(save.save);
  EXPECT_EQ(save.filters.size(), 2u);
  EXPECT_EQ(save.filterIndex, 1);  // 0 takes the first
  EXPECT_EQ(save.flags, 0x800u | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
}

}  // namespace
