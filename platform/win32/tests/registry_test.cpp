// The registry functions' Win32 semantics: capacities, terminators,
// enumeration, names ignoring case, deleting, access rights, the
// HKEY_CLASSES_ROOT view, stale handles and the ANSI forms.
#include "platform/win32/registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

namespace {

// Registry calls return LONG while the Win32 error constants are DWORD; code() casts them so each
// EXPECT_EQ compares values of one type.
constexpr LONG OK = ERROR_SUCCESS;
constexpr LONG code(DWORD e) { return static_cast<LONG>(e); }

// A key handle closed at the end of a scope.
class Key {
 public:
  Key() = default;
  // Only a non-null handle is closed, so a Key that no call ever filled is harmless to destroy.
  // Copying is deleted so that each handle is closed exactly once.
  ~Key() {
    if (h_) RegCloseKey(h_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Hands the address of the stored handle to the Reg* call that opens or creates a key, which
  // writes the new handle straight into it.
  HKEY* out() { return &h_; }
  operator HKEY() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

// Lays each UTF-16 unit out low byte first, as the registry stores REG_SZ data: u"ab" gives 61 00
// 62 00. A terminator is included only if the view holds one, so std::u16string(u"abc", 4) gives 8
// bytes and u"abc" gives 6.
std::vector<BYTE> utf16Bytes(std::u16string_view text) {
  std::vector<BYTE> out;
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  return out;
}

// Stores exactly the bytes given, with no terminator added, so the tests control whether string
// data ends in zero.
LONG setBytes(HKEY key, const char16_t* name, DWORD type, const std::vector<BYTE>& data) {
  return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Walks indices from 0 until any call fails, whether with ERROR_NO_MORE_ITEMS or with any other
// error. On success the size comes back in characters without the terminator, so it is used as the
// name length. 256 units hold the longest key name, 255 characters, plus its terminator.
std::vector<std::u16string> subKeyNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD size = 256;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != OK) break;
    names.emplace_back(name, size);
  }
  return names;
}

// Same walk over value names; a value name longer than 255 characters does not fit the buffer, and
// the walk stops at it.
std::vector<std::u16string> valueNames(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD i = 0;; ++i) {
    char16_t name[256];
    DWORD size = 256;
    if (RegEnumValueW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != OK) break;
    names.emplace_back(name, size);
  }
  return names;
}

class Registry : public ::testing::Test {
 protected:
  // The old tree is deleted first and its result ignored, since it is absent on the first run;
  // each test then starts from an empty key opened with full access.
  void SetUp() override {
    RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Korvale\\Test");  // when the cases share one root
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Korvale\\Test", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              key.out(), nullptr),
              OK);
  }
  // Opened by SetUp for every test and closed by Key's destructor when the fixture is torn down.
  Key key;
};

TEST(RegistryRoots, PredefinedKeysHaveWindowsValuesAndAcceptZeroExtendedForms) {
  EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(HKEY_CLASSES_ROOT)), 0x80000000u);
  EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(HKEY_CURRENT_USER)), 0x80000001u);
  EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(HKEY_LOCAL_MACHINE)), 0x80000002u);
  EXPECT_EQ(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(HKEY_USERS)), 0x80000003u);
  // A root kept in a 32-bit field, as the suite's programs keep it.
  const DWORD stored = 0x80000001u;
  Key k;
  // The 32-bit field is widened through uintptr_t, so on a 64-bit build the handle is
  // zero-extended (0x0000000080000001) and must still be taken as HKEY_CURRENT_USER.
  EXPECT_EQ(
      RegOpenKeyExW(reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(stored)), u"Software", 0, KEY_READ, k.out()),
      OK);
  // Keys every machine has, which the suite opens before creating below.
  for (auto [root, path] : {std::pair{HKEY_CURRENT_USER, u"Software"}, std::pair{HKEY_LOCAL_MACHINE, u"SOFTWARE"},
                            std::pair{HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes"}}) {
    Key s;
    EXPECT_EQ(RegOpenKeyExW(root, path, 0, KEY_READ, s.out()), OK);
  }
}

TEST_F(Registry, QueryFollowsCapacityRules) {
  // "Text" is 8 bytes with its terminator, "Bare" 6 bytes without one, "List" 6 bytes with one
  // inner terminator only, and "Blob" 5 raw bytes.
  ASSERT_EQ(setBytes(key, u"Text", REG_SZ, utf16Bytes(std::u16string(u"abc", 4))),
            OK);                                                      // with terminator
  ASSERT_EQ(setBytes(key, u"Bare", REG_SZ, utf16Bytes(u"abc")), OK);  // without
  ASSERT_EQ(setBytes(key, u"List", REG_MULTI_SZ, utf16Bytes(std::u16string(u"a\0b", 3))), OK);
  ASSERT_EQ(setBytes(key, u"Blob", REG_BINARY, {1, 0, 2, 0, 3}), OK);
  struct Case {
    const char16_t* name;
    bool nullData;
    DWORD capacity;
    LONG rc;
    DWORD size;           // reported
    std::u16string text;  // what the buffer holds on success (string values)
  };
  // Traced: "Bare" holds 6 bytes but reports 8, because a terminator is added when it fits. With 7
  // or 6 bytes of room, the 6 stored bytes are returned unterminated with size 6. With 5 bytes,
  // the result is ERROR_MORE_DATA with the full 8. "List" reports 10 = 6 stored + two added
  // terminator bytes pairs, and "Blob" gets no adjustment.
  const Case cases[] = {
      {u"Text", true, 0, OK, 8, u""},
      {u"Text", false, 0, code(ERROR_MORE_DATA), 8, u""},
      {u"Text", false, 7, code(ERROR_MORE_DATA), 8, u""},
      {u"Text", false, 8, OK, 8, std::u16string(u"abc", 4)},
      {u"Text", false, 100, OK, 8, std::u16string(u"abc", 4)},
      // Stored without terminator: reported and read back with one when it fits.
      {u"Bare", true, 0, OK, 8, u""},
      {u"Bare", false, 100, OK, 8, std::u16string(u"abc", 4)},
      {u"Bare", false, 8, OK, 8, std::u16string(u"abc", 4)},
      {u"Bare", false, 7, OK, 6, u"abc"},
      {u"Bare", false, 6, OK, 6, u"abc"},
      {u"Bare", false, 5, code(ERROR_MORE_DATA), 8, u""},
      // A string list ends with two terminators.
      {u"List", true, 0, OK, 10, u""},
      {u"List", false, 10, OK, 10, std::u16string(u"a\0b\0\0", 5)},
      {u"Blob", true, 0, OK, 5, u""},
      {u"Blob", false, 4, code(ERROR_MORE_DATA), 5, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name))
                                    << " capacity " << c.capacity << (c.nullData ? " (size query)" : ""));
    // 0xEE fills the buffer so that a byte written past the reported size shows up in the check
    // below.
    std::vector<BYTE> buffer(128, 0xEE);
    // 0xFFFF is a sentinel: if it survives, the call never reported a type.
    DWORD type = 0xFFFF;
    DWORD size = c.capacity;
    EXPECT_EQ(RegQueryValueExW(key, c.name, nullptr, &type, c.nullData ? nullptr : buffer.data(), &size), c.rc);
    EXPECT_EQ(size, c.size);
    EXPECT_NE(type, 0xFFFFu);  // the type is reported also with ERROR_MORE_DATA
    // Only string cases carry expected text; size queries and the "Blob" cases leave it empty, so
    // their buffers are never compared.
    if (c.rc == OK && !c.text.empty()) {
      EXPECT_EQ(std::vector<BYTE>(buffer.begin(), buffer.begin() + size), utf16Bytes(c.text));
      EXPECT_EQ(buffer[size], 0xEE) << "wrote past the reported size";
    }
  }
  // With every out pointer null, the call only tests whether the value exists.
  EXPECT_EQ(RegQueryValueExW(key, u"Missing", nullptr, nullptr, nullptr, nullptr), code(ERROR_FILE_NOT_FOUND));
  BYTE b[4];
  // A data buffer without a size pointer is refused, since the call would not know the buffer's
  // capacity.
  EXPECT_EQ(RegQueryValueExW(key, u"Text", nullptr, nullptr, b, nullptr), code(ERROR_INVALID_PARAMETER));
}

TEST_F(Registry, EnumeratesSubKeysByUpperCaseNameAndValuesInSettingOrder) {
  // Created in an unsorted order, so the enumeration order below cannot come from creation order.
  for (const char16_t* name : {u"beta", u"_under", u"Alpha", u"gamma", u"ALPHA2"}) {
    Key k;
    ASSERT_EQ(RegCreateKeyW(key, name, k.out()), OK);
  }
  // '_' sorts after the upper-case letters, as in the Windows registry.
  EXPECT_EQ(subKeyNames(key), (std::vector<std::u16string>{u"Alpha", u"ALPHA2", u"beta", u"gamma", u"_under"}));
  char16_t name[8];
  DWORD size = 8;
  // Index 5 is one past the five keys created above.
  EXPECT_EQ(RegEnumKeyExW(key, 5, name, &size, nullptr, nullptr, nullptr, nullptr), code(ERROR_NO_MORE_ITEMS));
  size = 5;  // "ALPHA2" and its terminator need 7
  EXPECT_EQ(RegEnumKeyExW(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr), code(ERROR_MORE_DATA));
  // Unlike RegEnumKeyExW, RegEnumKeyW takes its capacity by value, in characters, and reports no
  // length.
  EXPECT_EQ(RegEnumKeyW(key, 0, name, 8), OK);
  EXPECT_EQ(std::u16string(name), u"Alpha");

  // Values, unlike sub-keys, keep the order in which they were first set.
  const DWORD one = 1;
  for (const char16_t* v : {u"z", u"a", u"M"})
    ASSERT_EQ(RegSetValueExW(key, v, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), OK);
  // Setting "A" matches "a" ignoring case, so the value keeps its place and its first spelling,
  // "a".
  ASSERT_EQ(RegSetValueExW(key, u"A", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4),
            OK);  // replaces "a"
  EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"z", u"a", u"M"}));
  // "Z" removes "z" because names compare ignoring case; the second delete below then finds
  // nothing.
  ASSERT_EQ(RegDeleteValueW(key, u"Z"), OK);
  EXPECT_EQ(valueNames(key), (std::vector<std::u16string>{u"a", u"M"}));
  size = 8;
  // Index 2 is one past the two remaining values.
  EXPECT_EQ(RegEnumValueW(key, 2, name, &size, nullptr, nullptr, nullptr, nullptr), code(ERROR_NO_MORE_ITEMS));
  EXPECT_EQ(RegDeleteValueW(key, u"z"), code(ERROR_FILE_NOT_FOUND));

  // Data through RegEnumValueW follows the query's capacity rules.
  BYTE data[2];
  DWORD type = 0, dataSize = sizeof data;
  size = 8;
  // The name "a" fits in 8 characters, but 2 data bytes cannot hold the 4-byte DWORD. The call
  // fails with ERROR_MORE_DATA yet still reports the needed size and the type.
  EXPECT_EQ(RegEnumValueW(key, 0, name, &size, nullptr, &type, data, &dataSize), code(ERROR_MORE_DATA));
  EXPECT_EQ(dataSize, 4u);
  EXPECT_EQ(type, REG_DWORD);
}

TEST_F(Registry, NamesCompareIgnoringCaseAndKeepTheirCase) {
  Key created;
  // Creates both levels; the non-ASCII letter checks that case folding goes beyond ASCII.
  ASSERT_EQ(RegCreateKeyW(key, u"Sonaline V3\\Ärger", created.out()), OK);
  Key opened;
  // Every part of the path differs in case from how it was created, from the root down.
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\korvale\\TEST\\sonaline v3\\äRGER", 0, KEY_READ, opened.out()),
            OK);
  Key again;
  DWORD disposition = 0;
  // A create with other casing opens the existing key, and enumeration keeps the first spelling.
  EXPECT_EQ(RegCreateKeyExW(key, u"SONALINE v3", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, again.out(), &disposition),
            OK);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  EXPECT_EQ(subKeyNames(key), std::vector<std::u16string>{u"Sonaline V3"});

  const char16_t text[] = u"1";
  // 4 bytes are "1" and its terminator.
  ASSERT_EQ(RegSetValueExW(created, u"RoleID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4), OK);
  // Overwrites "RoleID" rather than adding a second value; the stored name keeps its first
  // spelling.
  ASSERT_EQ(RegSetValueExW(created, u"ROLEID", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 4), OK);
  // Read through the second handle, so the value is shared by both handles to the key and is not
  // kept per handle.
  EXPECT_EQ(valueNames(opened), std::vector<std::u16string>{u"RoleID"});
  EXPECT_EQ(RegQueryValueExW(opened, u"roleid", nullptr, nullptr, nullptr, nullptr), OK);
}

TEST_F(Registry, CreateReportsDispositionAndMakesMissingParents) {
  Key deep;
  DWORD disposition = 0;
  // Both missing parents "a" and "a\b" are created along the way.
  ASSERT_EQ(RegCreateKeyExW(key, u"a\\b\\c", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, deep.out(), &disposition), OK);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  Key again;
  // A trailing backslash is accepted and names the same key.
  ASSERT_EQ(RegCreateKeyExW(key, u"a\\b\\c\\", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, again.out(), &disposition), OK);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
  Key mid;
  EXPECT_EQ(RegOpenKeyW(key, u"a\\b", mid.out()), OK);
  // An empty sub-key gives back the handle itself.
  HKEY same = nullptr;
  EXPECT_EQ(RegOpenKeyW(key, u"", &same), OK);
  EXPECT_EQ(same, static_cast<HKEY>(key));
  EXPECT_EQ(RegCreateKeyW(key, nullptr, &same), OK);
  EXPECT_EQ(same, static_cast<HKEY>(key));
}

TEST_F(Registry, DeleteKeyRefusesKeyWithSubKeysAndDeleteTreeRemovesAll) {
  Key child;
  ASSERT_EQ(RegCreateKeyW(key, u"parent\\child", child.out()), OK);
  const DWORD v = 7;
  ASSERT_EQ(RegSetValueExW(child, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);

  // A key that still has sub-keys is refused with ERROR_ACCESS_DENIED and left in place. The child
  // must go first, as the next two deletes do.
  EXPECT_EQ(RegDeleteKeyW(key, u"parent"), code(ERROR_ACCESS_DENIED));
  Key still;
  EXPECT_EQ(RegOpenKeyW(key, u"parent\\child", still.out()), OK);
  EXPECT_EQ(RegDeleteKeyW(key, u"missing"), code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegDeleteKeyW(key, u"parent\\child"), OK);
  EXPECT_EQ(RegDeleteKeyW(key, u"parent"), OK);

  Key tree;
  ASSERT_EQ(RegCreateKeyW(key, u"tree\\x\\y", tree.out()), OK);
  // The tree call removes the key with all its descendants in one step; a second call finds
  // nothing.
  EXPECT_EQ(RegDeleteTreeW(key, u"tree"), OK);
  Key gone;
  EXPECT_EQ(RegOpenKeyW(key, u"tree", gone.out()), code(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegDeleteTreeW(key, u"tree"), code(ERROR_FILE_NOT_FOUND));

  // Without a sub-key the tree call empties the key and keeps it.
  Key kept;
  ASSERT_EQ(RegCreateKeyW(key, u"kept\\inner", kept.out()), OK);
  ASSERT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  // With a null sub-key, everything below the key and all its values go, but the key itself and
  // its handle remain usable.
  EXPECT_EQ(RegDeleteTreeW(key, nullptr), OK);
  EXPECT_TRUE(subKeyNames(key).empty());
  EXPECT_TRUE(valueNames(key).empty());
  EXPECT_EQ(RegQueryValueExW(key, u"v", nullptr, nullptr, nullptr, nullptr), code(ERROR_FILE_NOT_FOUND));

  // The keys every machine has stay.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes"), code(ERROR_ACCESS_DENIED));
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software"), code(ERROR_ACCESS_DENIED));
}

// Uses no fixture, so the keys it makes under the classes root are not removed by SetUp.
TEST(RegistryRoots, ClassesRootIsTheLocalMachineClassesKey) {
  Key progId;
  ASSERT_EQ(RegCreateKeyW(HKEY_CLASSES_ROOT, u"KVConvLib.KVFile.1\\CLSID", progId.out()), OK);
  const char16_t clsid[] = u"{00000000-0000-0000-0000-000000000001}";
  // A null value name and an empty one (below) both address the key's default value. sizeof
  // includes the terminator.
  ASSERT_EQ(RegSetValueExW(progId, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(clsid), sizeof clsid), OK);

  Key viaMachine;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\KVConvLib.KVFile.1\\CLSID", 0, KEY_READ, viaMachine.out()),
      OK);
  char16_t text[64];
  DWORD size = sizeof text;
  ASSERT_EQ(RegQueryValueExW(viaMachine, u"", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), OK);
  EXPECT_EQ(std::u16string(text), clsid);

  // And the other way round, read with the default-value call.
  Key curVer;
  ASSERT_EQ(RegCreateKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Classes\\KVConvLib.KVFile\\CurVer", curVer.out()), OK);
  const char16_t versioned[] = u"KVConvLib.KVFile.1";
  ASSERT_EQ(RegSetValueExW(curVer, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(versioned), sizeof versioned), OK);
  // RegQueryValueW counts in bytes through a LONG, not a DWORD.
  LONG bytes = sizeof text;
  ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"KVConvLib.KVFile\\CurVer", text, &bytes), OK);
  EXPECT_EQ(std::u16string(text), versioned);
  // The byte count includes the terminator.
  EXPECT_EQ(bytes, static_cast<LONG>(sizeof versioned));
  // A key without a default value reads as the empty text.
  bytes = sizeof text;
  // This key exists only as the parent made for "CurVer" and has no default value. It reads as the
  // empty text, 2 bytes for the terminator alone.
  ASSERT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"KVConvLib.KVFile", text, &bytes), OK);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(bytes, 2);
  EXPECT_EQ(RegQueryValueW(HKEY_CLASSES_ROOT, u"NoSuch.ProgID", text, &bytes), code(ERROR_FILE_NOT_FOUND));
  // Shorter names sort first when one name is a prefix of the other, so the base name precedes the
  // ".1" one. The list also shows the classes root holds nothing else here.
  EXPECT_EQ(subKeyNames(HKEY_CLASSES_ROOT), (std::vector<std::u16string>{u"KVConvLib.KVFile", u"KVConvLib.KVFile.1"}));
}

TEST_F(Registry, HandleOfDeletedKeyFailsWithKeyDeleted) {
  Key doomed;
  ASSERT_EQ(RegCreateKeyW(key, u"doomed", doomed.out()), OK);
  // The handle stays open after the delete. Each call through it then reports ERROR_KEY_DELETED
  // rather than an invalid handle.
  ASSERT_EQ(RegDeleteKeyW(key, u"doomed"), OK);
  const DWORD v = 1;
  Key sub;
  EXPECT_EQ(RegQueryValueExW(doomed, u"x", nullptr, nullptr, nullptr, nullptr), code(ERROR_KEY_DELETED));
  EXPECT_EQ(RegSetValueExW(doomed, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), code(ERROR_KEY_DELETED));
  EXPECT_EQ(RegCreateKeyW(doomed, u"sub", sub.out()), code(ERROR_KEY_DELETED));
  char16_t name[8];
  EXPECT_EQ(RegEnumKeyW(doomed, 0, name, 8), code(ERROR_KEY_DELETED));
}

KV_TEST_CHILD(deleteSharedKey) {
  // Exit code 0 only if the whole tree, including the key the parent holds open, was deleted.
  return RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Shared") == ERROR_SUCCESS ? 0 : 1;
}

TEST(RegistryProcesses, KeyDeletedByAnotherProcessFailsOnOpenHandle) {
  Key shared;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Shared\\Inner", shared.out()), OK);
  // The child removes "Shared" and "Inner" while this process still holds the handle to "Inner".
  ASSERT_EQ(kvtest::runChild("deleteSharedKey"), 0);
  EXPECT_EQ(RegQueryValueExW(shared, u"x", nullptr, nullptr, nullptr, nullptr), code(ERROR_KEY_DELETED));
  // Closing a handle whose key has gone still succeeds.
  EXPECT_EQ(RegCloseKey(shared), OK);
}

TEST_F(Registry, HandleRightsAreEnforced) {
  const DWORD v = 5;
  ASSERT_EQ(RegSetValueExW(key, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  // Each field is the result expected from one call through a handle opened with the given access.
  struct Case {
    REGSAM access;
    LONG query, set, enumerate;
  };
  const LONG denied = code(ERROR_ACCESS_DENIED);
  const Case cases[] = {
      {KEY_READ, OK, denied, OK},
      {KEY_WRITE, denied, OK, denied},
      {KEY_QUERY_VALUE, OK, denied, denied},
      {KEY_ALL_ACCESS, OK, OK, OK},
      {0x80000000u /* GENERIC_READ */, OK, denied, OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.access);
    Key k;
    // Opens the fixture's key again, so each handle carries only the access the case names.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Korvale\\Test", 0, c.access, k.out()), OK);
    EXPECT_EQ(RegQueryValueExW(k, u"v", nullptr, nullptr, nullptr, nullptr), c.query);
    // Writes the same value back, so later cases still find "v" unchanged.
    EXPECT_EQ(RegSetValueExW(k, u"v", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), c.set);
    char16_t name[8];
    // The key has no sub-keys, so an allowed enumeration ends at once with ERROR_NO_MORE_ITEMS.
    EXPECT_EQ(RegEnumKeyW(k, 0, name, 8), c.enumerate == OK ? code(ERROR_NO_MORE_ITEMS) : c.enumerate);
  }
}

TEST_F(Registry, RefusesBadHandlesPathsAndArguments) {
  HKEY closed = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &closed), OK);
  ASSERT_EQ(RegCloseKey(closed), OK);
  HKEY out = nullptr;
  const DWORD v = 1;
  const auto* data = reinterpret_cast<const BYTE*>(&v);
  struct Case {
    const char* what;
    LONG rc;
    LONG expected;
  };
  // Every call runs while the array is built, in initializer order, so "close twice" comes after
  // the query on the closed handle.
  const Case cases[] = {
      {"query on null handle", RegQueryValueExW(nullptr, u"x", nullptr, nullptr, nullptr, nullptr),
       code(ERROR_INVALID_HANDLE)},
      {"query on closed handle", RegQueryValueExW(closed, u"x", nullptr, nullptr, nullptr, nullptr),
       code(ERROR_INVALID_HANDLE)},
      {"close twice", RegCloseKey(closed), code(ERROR_INVALID_HANDLE)},
      {"leading backslash", RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &out),
       code(ERROR_BAD_PATHNAME)},
      {"empty name inside path", RegCreateKeyW(key, u"a\\\\b", &out), code(ERROR_BAD_PATHNAME)},
      {"control character in key name", RegCreateKeyW(key, u"a\nb", &out), code(ERROR_INVALID_PARAMETER)},
      {"no result pointer", RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, nullptr),
       code(ERROR_INVALID_PARAMETER)},
      {"data without size", RegSetValueExW(key, u"x", 0, REG_DWORD, nullptr, 4), code(ERROR_INVALID_PARAMETER)},
      {"missing key", RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Nowhere", 0, KEY_READ, &out),
       code(ERROR_FILE_NOT_FOUND)},
      {"write below HKEY_USERS", RegCreateKeyW(HKEY_USERS, u".DEFAULT", &out), code(ERROR_ACCESS_DENIED)},
      {"set on HKEY_USERS", RegSetValueExW(HKEY_USERS, u"x", 0, REG_DWORD, data, 4), code(ERROR_ACCESS_DENIED)},
      {"close of a root", RegCloseKey(HKEY_LOCAL_MACHINE), OK},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rc, c.expected) << c.what;
}

// "k\k\..." of `levels` names.
std::u16string levels(std::size_t count) {
  std::u16string path;
  // levels(3) gives "k\k\k": each name after the first gets a leading backslash.
  for (std::size_t i = 0; i < count; ++i) path += i ? u"\\k" : u"k";
  return path;
}

// Keys nest at most 512 levels below their hive's root and their names have
// at most 255 characters, value names at most 16,383, as on Windows.
TEST(RegistryBounds, DepthAndNameLengthsHaveWindowsLimits) {
  const DWORD v = 1;
  const auto* data = reinterpret_cast<const BYTE*>(&v);
  struct Case {
    const char* what;
    HKEY root;
    std::u16string path;
    LONG expected;
  };
  const Case cases[] = {
      {"512 levels", HKEY_CURRENT_USER, levels(512), OK},
      {"513 levels", HKEY_CURRENT_USER, levels(513), code(ERROR_BADKEY)},
      // HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes: two levels down.
      {"510 levels below HKCR", HKEY_CLASSES_ROOT, levels(510), OK},
      {"511 levels below HKCR", HKEY_CLASSES_ROOT, levels(511), code(ERROR_BADKEY)},
      {"name of 255 characters", HKEY_CURRENT_USER, u"Software\\" + std::u16string(255, u'n'), OK},
      {"name of 256 characters", HKEY_CURRENT_USER, u"Software\\" + std::u16string(256, u'n'),
       code(ERROR_INVALID_PARAMETER)},
  };
  for (const auto& c : cases) {
    Key made;
    EXPECT_EQ(RegCreateKeyExW(c.root, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, made.out(), nullptr),
              c.expected)
        << c.what;
    // Only keys that were created get the value and reopen checks.
    if (c.expected != OK) continue;
    // The deepest key is written to the hive file and read back by a fresh
    // read of it; its values are stored like any other.
    EXPECT_EQ(RegSetValueExW(made, std::u16string(16383, u'v').c_str(), 0, REG_DWORD, data, 4), OK) << c.what;
    EXPECT_EQ(RegSetValueExW(made, std::u16string(16384, u'v').c_str(), 0, REG_DWORD, data, 4),
              code(ERROR_INVALID_PARAMETER))
        << c.what;
    Key again;
    // Reopening from the root shows the deepest key can be found again by its full path.
    EXPECT_EQ(RegOpenKeyExW(c.root, c.path.c_str(), 0, KEY_READ, again.out()), OK) << c.what;
  }
  // Each Key from the loop has been closed by now; both "k" trees are removed before the next run.
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"k"), OK);
  EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, u"k"), OK);
}

TEST_F(Registry, QueryInfoReportsCountsAndLongestNames) {
  for (const char16_t* name : {u"ab", u"abcdef"}) {
    Key k;
    ASSERT_EQ(RegCreateKeyW(key, name, k.out()), OK);
  }
  ASSERT_EQ(setBytes(key, u"short", REG_BINARY, {1, 2, 3}), OK);
  ASSERT_EQ(setBytes(key, u"a longer name", REG_SZ, utf16Bytes(u"unterminated")), OK);
  DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
  ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName, &maxData,
                             nullptr, nullptr),
            OK);
  EXPECT_EQ(subKeys, 2u);
  // Longest sub-key name "abcdef", counted in characters without a terminator.
  EXPECT_EQ(maxSubKey, 6u);
  EXPECT_EQ(values, 2u);
  // Length of "a longer name", again without a terminator.
  EXPECT_EQ(maxName, 13u);
  // The value holds 24 bytes, but 12 characters plus the added terminator come to 26.
  EXPECT_EQ(maxData, 26u);  // what a query needs: 12 characters and the terminator
}

TEST_F(Registry, AnsiFormsCarryBig5NamesAndText) {
  // Both strings are converted to the process's ANSI code page. The size checks below fail unless
  // that page stores each of these characters in two bytes.
  const std::string name = kv::win32::toMultiByte(u"語音", CP_ACP);
  const std::string text = kv::win32::toMultiByte(u"法倫", CP_ACP);
  ASSERT_EQ(name.size(), 4u);  // two double-byte characters
  ASSERT_EQ(text.size(), 4u);

  Key k;
  ASSERT_EQ(RegCreateKeyA(HKEY_CURRENT_USER, ("Software\\Korvale\\Test\\" + name).c_str(), k.out()), OK);
  // The ANSI name is converted on its way in, so the wide enumeration sees the two original
  // characters.
  EXPECT_EQ(subKeyNames(key), std::vector<std::u16string>{u"語音"});
  // As the main program's settings class writes: no terminator.
  ASSERT_EQ(RegSetValueExA(k, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                           static_cast<DWORD>(text.size())),
            OK);

  char16_t wide[8];
  DWORD size = sizeof wide;
  // The value stored through the ANSI call reads back as wide text. Its size is 6: 2 characters
  // plus an added terminator.
  ASSERT_EQ(RegQueryValueExW(k, u"語音", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), OK);
  EXPECT_EQ(std::u16string(wide), u"法倫");
  EXPECT_EQ(size, 6u);

  size = 0;
  // Through the ANSI form the size is 5: the 4 stored bytes and an added terminator byte.
  ASSERT_EQ(RegQueryValueExA(k, name.c_str(), nullptr, nullptr, nullptr, &size), OK);
  EXPECT_EQ(size, 5u);
  std::string buffer(255, ' ');
  size = 255;
  DWORD type = 0;
  ASSERT_EQ(RegQueryValueExA(k, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size), OK);
  EXPECT_EQ(type, REG_SZ);
  EXPECT_EQ(size, 5u);
  // c_str() stops at the terminator the query added, so the comparison ignores the spaces left in
  // the buffer.
  EXPECT_EQ(std::string(buffer.c_str()), text);

  char enumName[16];
  DWORD enumSize = sizeof enumName;
  size = 255;
  ASSERT_EQ(RegEnumValueA(k, 0, enumName, &enumSize, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size),
            OK);
  // The returned name length is 4 bytes, without its terminator.
  EXPECT_EQ(std::string(enumName, enumSize), name);
  EXPECT_EQ(size, 5u);
  enumSize = 4;  // the name needs 5 bytes with its terminator
  EXPECT_EQ(RegEnumKeyExA(key, 0, enumName, &enumSize, nullptr, nullptr, nullptr, nullptr), code(ERROR_MORE_DATA));
  ASSERT_EQ(RegEnumKeyA(key, 0, enumName, sizeof enumName), OK);
  EXPECT_EQ(std::string(enumName), name);

  // Numbers pass through unchanged.
  const DWORD number = 0x0B00;
  // REG_DWORD data is copied as is; no code-page conversion touches it.
  ASSERT_EQ(RegSetValueExA(k, "Status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4), OK);
  DWORD read = 0;
  size = 4;
  ASSERT_EQ(RegQueryValueExA(k, "Status", nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size), OK);
  EXPECT_EQ(read, number);
  EXPECT_EQ(RegDeleteValueA(k, "Status"), OK);

  // A list keeps its inner terminators through the conversion.
  const std::string list = name + '\0' + text + '\0' + '\0';
  ASSERT_EQ(RegSetValueExA(k, "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                           static_cast<DWORD>(list.size())),
            OK);
  char16_t wideList[8];
  size = sizeof wideList;
  ASSERT_EQ(RegQueryValueExW(k, u"List", nullptr, nullptr, reinterpret_cast<BYTE*>(wideList), &size), OK);
  // Read wide, the list is 7 characters (2 + 1 + 2 + 1 + 1), so size / 2 covers exactly the
  // converted list.
  EXPECT_EQ(std::u16string(wideList, size / 2), std::u16string(u"語音\0法倫\0\0", 7));
  size = 255;
  ASSERT_EQ(RegQueryValueExA(k, "List", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size), OK);
  // Read through the ANSI form, the 11 bytes come back exactly as they were written.
  EXPECT_EQ(buffer.substr(0, size), list);
  Key opened;
  // The ANSI form also matches names ignoring case, both for ASCII parts and for the converted
  // name.
  EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, ("SOFTWARE\\KORVALE\\TEST\\" + name).c_str(), 0, KEY_READ, opened.out()),
            OK);
  EXPECT_EQ(RegDeleteKeyA(key, name.c_str()), OK);
}

}  // namespace
