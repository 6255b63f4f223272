/*
 * Checks a registry stored as files below the temporary root. regWrite and regRead carry typed
 * RegValue data, while regWriteValue and regReadValue convert from and to rt::Value on top of the
 * same store. The part after the last backslash names a value, so a path ending in a backslash
 * means the key's default value; the key functions accept a key with or without it. The tests also
 * cover deletion, refused names and several processes writing at once.
 */
#include "os/registry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "support/child_wait.h"
#include "temp_root.h"

using namespace rt::cp852_literals;

namespace os {
namespace {

class RegistryTest : public testing::TempRoot {};

TEST_F(RegistryTest, ProgramValuesRoundTrip) {
  struct Case {
    const char* name;
    const char* path;
    rt::Value written;
    RegValue stored;
    // This differs from the written value where the registry has no matching type: a logical comes
    // back as the number 1 or 0, and a date as text.
    rt::Value read;
  } cases[] = {
      {"text",
       "HKCU\\SOFTWARE\\WINKVOR\\WINDOWS\\TARVIK",
       rt::Value("C5 Arial"),
       {RegValue::Type::String, "C5 Arial", 0},
       rt::Value("C5 Arial")},
      {"code page 852 text",
       "HKCU\\SOFTWARE\\WINKVOR\\T\\Name",
       rt::Value("ął"_cp852),
       {RegValue::Type::String, "ął"_cp852, 0},
       rt::Value("ął"_cp852)},
      {"number as DWORD",
       "HKCU\\SOFTWARE\\WINKVOR\\SHELL20240101\\SHELL",
       rt::Value(1),
       {RegValue::Type::Dword, "", 1},
       rt::Value(1)},
      {"fraction cut",
       "HKLM\\SOFTWARE\\WINKVOR\\MAIL\\Port",
       rt::Value(25.7, 1),
       {RegValue::Type::Dword, "", 25},
       rt::Value(25)},
      {"negative wraps to 32 bits",
       "HKCU\\X\\N",
       rt::Value(-1),
       {RegValue::Type::Dword, "", 0xFFFFFFFFu},
       rt::Value(4294967295LL)},
      {"logical true", "HKCU\\X\\L", rt::Value(true), {RegValue::Type::Dword, "", 1}, rt::Value(1)},
      {"logical false", "HKCU\\X\\F", rt::Value(false), {RegValue::Type::Dword, "", 0}, rt::Value(0)},
      {"date as YYYYMMDD",
       "HKCU\\X\\D",
       rt::Value(rt::Date{rt::dayNumber(2009, 2, 15)}),
       {RegValue::Type::String, "20090215", 0},
       rt::Value("20090215")},
      {"empty date as blanks",
       "HKCU\\X\\E",
       rt::Value(rt::Date{}),
       {RegValue::Type::String, "        ", 0},
       rt::Value("        ")},
      {"default value",
       "HKCU\\SOFTWARE\\WINKVOR\\PRINTERS\\",
       rt::Value("A2 UU"),
       {RegValue::Type::String, "A2 UU", 0},
       rt::Value("A2 UU")},
      {"names with slash and percent",
       "HKCU\\A/B\\%x/y",
       rt::Value("v"),
       {RegValue::Type::String, "v", 0},
       rt::Value("v")},
      {"login record name",
       "HKCU\\SOFTWARE\\WINKVOR\\SHELL\\USERS\\ADAM\\8-12:30:05",
       rt::Value("12:30:05"),
       {RegValue::Type::String, "12:30:05", 0},
       rt::Value("12:30:05")},
  };
  for (const auto& c : cases) {
    // A number is stored as 32 bits without sign: 25.7 is cut to 25, not rounded to 26, and -1
    // becomes 4294967295 and reads back as that positive number.
    ASSERT_EQ(regWriteValue(c.path, c.written), 0) << c.name;
    auto raw = regRead(c.path);
    ASSERT_TRUE(raw.ok()) << c.name;
    EXPECT_EQ(raw.value, c.stored) << c.name;
    auto back = regReadValue(c.path);
    ASSERT_TRUE(back.ok()) << c.name;
    // The type is compared first because it decides which accessor applies below.
    EXPECT_EQ(back.value.type(), c.read.type()) << c.name;
    if (c.read.isText()) {
      EXPECT_EQ(back.value.text(), c.read.text()) << c.name;
    } else {
      EXPECT_EQ(back.value.num(), c.read.num()) << c.name;
    }
  }
  // A value that holds nothing has no stored form, and HKEY_USERS is not among the accepted roots;
  // both are refused as bad parameters.
  EXPECT_EQ(regWriteValue("HKCU\\X\\A", rt::Value()), dos::kInvalidParameter);
  EXPECT_EQ(regWriteValue("HKEY_USERS\\X\\A", rt::Value(1)), dos::kInvalidParameter);
}

TEST_F(RegistryTest, NamesAreFoundWhateverTheirCase) {
  ASSERT_EQ(regWrite("HKCU\\Software\\WinKvor\\Windows\\Tarvik", {RegValue::Type::String, "one", 0}), 0);
  // This hits the value written just before, so it replaces the data. The key and value names keep
  // the spelling of their first writing, as the listings below show.
  ASSERT_EQ(regWrite("hkcu\\SOFTWARE\\WINKVOR\\WINDOWS\\TARVIK", {RegValue::Type::String, "two", 0}), 0);
  EXPECT_EQ(regRead("HKCU\\software\\winkvor\\windows\\tarvik").value.text, "two");
  EXPECT_EQ(regValueNames("HKCU\\SOFTWARE\\WINKVOR\\WINDOWS").value, std::vector<std::string>{"Tarvik"});
  EXPECT_EQ(regSubkeys("HKCU\\SOFTWARE\\").value, std::vector<std::string>{"WinKvor"});
}

TEST_F(RegistryTest, DeletingValuesKeysAndSubtrees) {
  // The key ends in a backslash so that names can be appended directly.
  const std::string key = "HKCU\\SOFTWARE\\WINKVOR\\SHELL2024010112:00:00\\";
  ASSERT_EQ(regWriteValue(key + "SHELL", rt::Value(1)), 0);
  ASSERT_EQ(regWriteValue(key + "USERS\\DATA", rt::Value("C3 abc")), 0);
  ASSERT_EQ(regWriteValue(key + "USERS\\ADAM\\8-10:00:00", rt::Value("10:00:00")), 0);
  ASSERT_EQ(regWriteValue(key + "USERS\\ADAM\\3-10:05:00", rt::Value("10:05:00")), 0);
  // With nothing after the backslash this sets the default value of USERS. It counts as a value
  // and is listed under an empty name.
  ASSERT_EQ(regWriteValue(key + "USERS\\", rt::Value("default")), 0);

  // USERS holds one subkey, ADAM, and two values, DATA and the default. Counts do not reach into
  // ADAM, whose two values stay out.
  EXPECT_EQ(regCountSubkeys(key + "USERS").value, 1);
  EXPECT_EQ(regCountValues(key + "USERS").value, 2);
  // Names come back sorted, not in the order of writing: 8-10:00:00 was written first but is
  // listed second.
  EXPECT_EQ(regValueNames(key + "USERS\\ADAM").value, (std::vector<std::string>{"3-10:05:00", "8-10:00:00"}));
  EXPECT_EQ(regValueNames(key + "USERS").value, (std::vector<std::string>{"", "DATA"}));
  // A key that does not exist is an error, not an empty list.
  EXPECT_EQ(regSubkeys(key + "NONE").error, dos::kNotFound);

  EXPECT_EQ(regDeleteValue(key + "USERS\\ADAM\\8-10:00:00"), 0);
  EXPECT_EQ(regDeleteValue(key + "USERS\\ADAM\\8-10:00:00"), dos::kNotFound);
  EXPECT_EQ(regRead(key + "USERS\\ADAM\\3-10:05:00").value.text, "10:05:00");
  EXPECT_EQ(regDeleteKey(key + "USERS"), dos::kAccessDenied) << "a key with subkeys stays";
  EXPECT_EQ(regDeleteKey(key + "USERS\\ADAM\\"), 0) << "values go with their key";
  EXPECT_FALSE(regKeyExists(key + "USERS\\ADAM"));
  EXPECT_EQ(regDeleteKey(key + "USERS\\ADAM"), dos::kNotFound);

  // USERS gets a subkey again, so regDeleteTree has to remove nested keys that regDeleteKey would
  // refuse.
  ASSERT_EQ(regWriteValue(key + "USERS\\EWA\\8-11:00:00", rt::Value("11:00:00")), 0);
  EXPECT_EQ(regDeleteTree(key), 0);
  EXPECT_FALSE(regKeyExists(key));
  // The deletion ends at the named key, and its parent stays, now without subkeys.
  EXPECT_TRUE(regKeyExists("HKCU\\SOFTWARE\\WINKVOR"));
  EXPECT_EQ(regCountSubkeys("HKCU\\SOFTWARE\\WINKVOR").value, 0) << "no store files show as keys";
  EXPECT_EQ(regRead(key + "SHELL").error, dos::kNotFound);
}

// Names are files in the store, which the host cuts at a zero byte: "A\0B" must not reach "A".
TEST_F(RegistryTest, ZeroBytesInKeyAndValueNamesAreRefused) {
  const std::string key = "HKCU\\SOFTWARE\\WINKVOR\\";
  ASSERT_EQ(regWriteValue(key + "A", rt::Value("kept")), 0);
  ASSERT_EQ(regWriteValue(key + "K\\V", rt::Value("kept too")), 0);
  const std::string valueName = key + std::string("A\0B", 3);
  const std::string keyName = key + std::string("K\0X", 3) + "\\V";
  // One path has the zero byte in its last part and the other in a key on the way, since both
  // parts become names in the store.
  for (const std::string& path : {valueName, keyName}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(regWriteValue(path, rt::Value("overwritten")), dos::kInvalidParameter);
    EXPECT_EQ(regRead(path).error, dos::kInvalidParameter);
    EXPECT_EQ(regDeleteValue(path), dos::kInvalidParameter);
  }
  EXPECT_EQ(regDeleteKey(key + std::string("K\0X", 3)), dos::kInvalidParameter);
  EXPECT_EQ(regDeleteTree(key + std::string("K\0X", 3)), dos::kInvalidParameter);
  // This call answers just yes or no, so the refusal shows as false; a yes would mean that the
  // name was cut to the existing key K.
  EXPECT_FALSE(regKeyExists(key + std::string("K\0X", 3)));
  EXPECT_EQ(regValueNames(key + std::string("K\0X", 3)).error, dos::kInvalidParameter);
  EXPECT_EQ(regRead(key + "A").value.text, "kept");
  EXPECT_EQ(regRead(key + "K\\V").value.text, "kept too");
  // The refused writes have not left a key of their own behind.
  EXPECT_EQ(regSubkeys("HKCU\\SOFTWARE\\WINKVOR").value, std::vector<std::string>{"K"});
}

// Several processes write their own values of one key, and one of them deletes and re-creates a
// sibling key meanwhile: every value written must be there at the end.
TEST_F(RegistryTest, ConcurrentWritersOfOneKeyLoseNothing) {
  constexpr int kWriters = 4, kValues = 40;
  const std::string key = "HKCU\\SOFTWARE\\WINKVOR\\SHELL\\USERS\\ADAM\\";
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child counts failures and passes them on in its exit status, since a failed EXPECT
      // there would not reach the parent's test result.
      int failures = 0;
      for (int i = 0; i < kValues; ++i) {
        // The writer's number keeps the names of different processes apart. The name is also the
        // content, so a value stored under the wrong name shows in the last loop.
        std::string name = std::to_string(w) + "-" + std::to_string(i);
        failures += regWriteValue(key + name, rt::Value(name)) != 0;
        // Writer 1 may not have created this key yet, or it may already be gone, so "not found",
        // code 2, is no failure here. Higher codes are.
        if (w == 0) failures += regDeleteTree("HKCU\\SOFTWARE\\WINKVOR\\SHELL\\USERS\\EWA") > 2;
        if (w == 1)
          failures += regWriteValue("HKCU\\SOFTWARE\\WINKVOR\\SHELL\\USERS\\EWA\\v", rt::Value(i)) != 0;
      }
      _exit(failures == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }
  // All writers must have ended before the key is read, or values still on their way would be
  // missed.
  for (pid_t pid : children) EXPECT_EQ(kvor_test::waitChild(pid), 0);
  auto names = regValueNames(key);
  ASSERT_TRUE(names.ok());
  std::set<std::string> got(names.value.begin(), names.value.end());
  // Each of the 4 writers leaves 40 different names, so 160 have to be there.
  EXPECT_EQ(got.size(), static_cast<size_t>(kWriters * kValues));
  for (int w = 0; w < kWriters; ++w)
    for (int i = 0; i < kValues; ++i) {
      std::string name = std::to_string(w) + "-" + std::to_string(i);
      EXPECT_EQ(regRead(key + name).value.text, name);
    }
}

}  // namespace
}  // namespace os
