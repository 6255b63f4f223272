// A small data set in C:\DANE\ and an empty medium on drive A, with the catalogue of one group of its
// files, for archive and restore runs in a head-less terminal.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "kvor/archive/archive.h"
#include "kvor/archive/archive_steps.h"
#include "kvor/screen/dialog_fixture.h"
#include "os/fault.h"
#include "term/keys.h"

namespace kvor::testing {

// Bytes that repeat nowhere for long, so that packing leaves them as they are.
inline std::string noisyBytes(size_t n, unsigned seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>(seed >> 16);
  }
  return s;
}

class ArchiveTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv((std::string("KVOR_DRIVE_") + letter).c_str());
    std::filesystem::create_directories(dir_ + "/drives/A");
    put("DANE/A.DBF", original("A.DBF"));
    put("DANE/A.NTX", "index");
    put("DANE/B.DBF", original("B.DBF"));
    put("DANE/C.MEM", original("C.MEM"));
  }
  void TearDown() override {
    os::setFaultHook({});
    DialogTest::TearDown();
  }

  // The files' contents: 10,000 bytes in three chunks, 5,000 in two (one of them equal bytes), 100.
  static std::string original(const std::string& name) {
    if (name == "A.DBF") return noisyBytes(10000, 1);
    if (name == "B.DBF") return std::string(4096, 'B') + noisyBytes(904, 2);
    return noisyBytes(100, 3);
  }

  // The catalogue of C:\DANE\ with A.DBF (index A.NTX) and B.DBF required and C.MEM when present.
  rt::Value catalogue(double identifier = 0) {
    rt::Value cat;
    ARCCREATE(cat);
    if (identifier > 0) cat.array()->at(kCatId) = rt::Value(identifier, 0);
    ARCADD_GROUP(cat, rt::Value("Oddzial"), 1);
    ARCADD_SET(cat, 1, rt::Value("Zestaw"), 7);
    ARCADD_CLASS(cat, 7, rt::Value("00_CEN"), 12);
    ARCADDGROUP(cat, rt::Value("Cennik"), rt::Value("C:\\DANE\\"), 12, rt::Value("00_CEN"));
    ARCADDFILE(cat, rt::Value("A.DBF"), kFileRequired, rt::arrayOf({"A.NTX"}));
    ARCADDFILE(cat, rt::Value("B.DBF"), kFileRequired);
    ARCADDFILE(cat, rt::Value("C.MEM"), kFileIfPresent);
    return cat;
  }

  static rt::ArrayRef group(const rt::Value& cat, size_t n = 1) {
    return cat.array()->at(kCatGroups).array()->at(n).array();
  }
  static rt::ArrayRef file(const rt::Value& cat, size_t n, size_t g = 1) {
    return group(cat, g)->at(kGrpFiles).array()->at(n).array();
  }
  static double member(const rt::ArrayRef& entry, size_t n) { return entry->get(n).numOr(-99); }

  // Every file of the catalogue chosen for restore.
  static void chooseAll(const rt::Value& cat) {
    for (const rt::Value& g : cat.array()->at(kCatGroups).array()->items())
      for (const rt::Value& f : g.array()->at(kGrpFiles).array()->items())
        f.array()->at(kFileRestore) = rt::arrayOf({0, 0});
  }

  // Archives the catalogue as ARCH on A in one part: the parameter dialog confirmed, the end closed.
  rt::Value archiveOnePart(double identifier = 0) {
    rt::Value cat = catalogue(identifier);
    script().key(term::K_PGDN).untilScreenShows("Archiwacja zakończona poprawnie!").key(term::K_ESC);
    EXPECT_TRUE(ARCHIVE(cat, rt::Value(ARCCONTROL(rt::Value("ARCH"), rt::Value("Test"), rt::Value("A")))));
    return cat;
  }

  static rt::Value restoreControl() { return rt::Value(ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A"))); }
};

}  // namespace kvor::testing
