/*
 * Checks that variables saved to a file come back with their value and decimals, and that a failed
 * restore or save leaves existing data alone. The variables are global, so each test assigns what
 * it needs and the fixture clears them afterwards.
 */
#include "os/mem_file.h"

#include <gtest/gtest.h>

#include "os/files.h"
#include "rt/variables.h"
#include "temp_root.h"

namespace os {
namespace {

class MemFileTest : public testing::TempRoot {
 protected:
  // Globals outlive the test that set them, so without this a later test would start with leftover
  // values.
  void TearDown() override {
    rt::Variables::clearGlobals();
    TempRoot::TearDown();
  }
};

TEST_F(MemFileTest, SaveByMaskThenRestoreOverChangedValues) {
  rt::Variables::assign("MEMWAL", rt::Value("ZLN"));
  rt::Variables::assign("MEMMARG", rt::Value(3.5, 1));
  rt::Variables::assign("OTHER", rt::Value(true));
  ASSERT_EQ(saveMemFile("\\TARYMEM.MEM", "MEM*"), 0);

  rt::Variables::assign("MEMWAL", rt::Value("ZLS"));
  rt::Variables::assign("MEMMARG", rt::Value(0));
  // Restoring lays the saved values over the present ones. OTHER did not match the mask, so it is
  // not in the file and has to survive.
  ASSERT_EQ(restoreMemFile("\\tarymem.mem"), 0);
  EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLN");
  EXPECT_EQ(rt::Variables::get("MEMMARG").num(), 3.5);
  EXPECT_EQ(rt::Variables::get("MEMMARG").decimals(), 1);
  EXPECT_TRUE(rt::Variables::get("OTHER").logical());
}

TEST_F(MemFileTest, MissingOrDamagedFileChangesNothing) {
  rt::Variables::assign("MEMWAL", rt::Value("ZLN"));
  EXPECT_EQ(restoreMemFile("\\NONE.MEM"), 2);

  ASSERT_EQ(saveMemFile("\\CUT.MEM"), 0);
  std::string bytes = readFile("\\CUT.MEM", 1u << 30).value;
  rt::Variables::assign("MEMWAL", rt::Value("XXX"));
  // The file loses its last three bytes, and MEMWAL must still be XXX afterwards: a damaged file
  // assigns nothing.
  put("CUT.MEM", bytes.substr(0, bytes.size() - 3));
  rt::ErrorRef damage;
  EXPECT_EQ(restoreMemFile("\\CUT.MEM", true, "*", &damage), kMemFileDamaged);
  ASSERT_TRUE(damage);
  EXPECT_EQ(damage->code(), rt::ErrorCode::Corruption);
  EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "XXX");
}

TEST_F(MemFileTest, FailedSaveKeepsTheOldFile) {
  rt::Variables::assign("MEMWAL", rt::Value("ZLN"));
  ASSERT_EQ(saveMemFile("\\KEEP.MEM"), 0);
  std::string before = slurp("KEEP.MEM");
  EXPECT_NE(saveMemFile("\\NO_SUCH_DIR\\KEEP.MEM"), 0);
  EXPECT_EQ(slurp("KEEP.MEM"), before);
}

}  // namespace
}  // namespace os
