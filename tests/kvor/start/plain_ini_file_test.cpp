// The plain INI reader and writer of the exports: what it reads from files as editors and other
// programs leave them, what it writes back, its modes and sharing, and a rewrite killed midway.
#include "kvor/start/plain_ini_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../screen/dialog_fixture.h"
#include "kvor/screen/draw.h"
#include "os/files.h"
#include "os/temp_root.h"
#include "support/child_holder.h"
#include "support/child_wait.h"

namespace kvor {
namespace {

class PlainIni : public os::testing::TempRoot {};

const std::string kPadding(254, ' ');

std::string padded(const std::string& comment) { return comment + kPadding.substr(comment.size()); }

TEST_F(PlainIni, ReadsSectionsKeysAndCommentsAsTheyStand) {
  put("A.INI",
      "lead = before any section\n"
      "[Mail]\r\n"
      "\tHost = smtp.example\r\n"
      "  Port=25  \n"
      "Port=26\n"
      "; a comment\n"
      "after = kept with the comment\n"
      ";x=1\n"
      "plain text line\n"
      "[broken\n"
      "\n"
      "[MAIL]\n"
      "Host=upper\n"
      "[last]\n"
      "end=no line end");
  PlainIniFile ini;
  ASSERT_TRUE(ini.OPENFILE("A.INI", PlainIniFile::kReadOnly));
  EXPECT_EQ(ini.ERROR(), 0);
  EXPECT_TRUE(ini.ISOPEN());
  EXPECT_FALSE(ini.HANDLE().isNil());
  ASSERT_EQ(ini.SECTIONS(), 4);

  struct Entry {
    const char* what;
    int n;
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
  };
  const Entry expected[] = {
      {"section with duplicate keys", 1, "Mail", {{"Host", "smtp.example"}, {"Port", "25"}, {"Port", "26"}}},
      // A key after a comment is the comment's, and so is ";x=1": "=" is tested before ";".
      {"comment", 2, padded("; a comment"), {{"after", "kept with the comment"}, {";x", "1"}}},
      {"second section in other letters", 3, "MAIL", {{"Host", "upper"}}},
      {"last line without line end", 4, "last", {{"end", "no line end"}}},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.what);
    EXPECT_EQ(ini.SECNAME(e.n), e.name);
    ASSERT_EQ(ini.PARAMS(e.n), static_cast<int>(e.keys.size()));
    for (size_t m = 0; m < e.keys.size(); ++m) {
      EXPECT_EQ(ini.PARNAM(e.n, static_cast<int>(m + 1)), e.keys[m].first);
      EXPECT_EQ(ini.PARVAL(e.n, static_cast<int>(m + 1)), e.keys[m].second);
    }
  }

  struct Lookup {
    const char* section;
    const char* key;
    const char* result;
  };
  const Lookup lookups[] = {
      {"Mail", "Host", "smtp.example"},
      {"Mail", "Port", "25"},  // the first of duplicate keys
      {"MAIL", "Host", "upper"},
      {"mail", "Host", "?"},  // letter case counts
      {"Mail", "host", "?"},
      {"Mail", "after", "?"},  // the comment's key is not the section's
      {"", "lead", "?"},
      {"broken", "x", "?"},
  };
  for (const auto& l : lookups)
    EXPECT_EQ(ini.GETVALUE(l.section, l.key, "?"), l.result) << l.section << l.key;

  EXPECT_EQ(ini.SECNAME(0), "");
  EXPECT_EQ(ini.SECNAME(5), "");
  EXPECT_EQ(ini.PARAMS(5), 0);
  EXPECT_EQ(ini.PARNAM(1, 4), "");
  EXPECT_EQ(ini.PARNAM(1, 0), "");
  EXPECT_EQ(ini.PARVAL(9, 1), "");
}

TEST_F(PlainIni, ClosingAWriteModeFileRewritesItWithoutLosingKeys) {
  const std::string longValue(200000, 'v');
  put("B.INI", "lead=1\n[S]\nk=v\n;note\nhidden=2\n[L]\nlong=" + longValue + "\n[Z]\nlast=no end");
  {
    PlainIniFile ini;
    ASSERT_TRUE(ini.OPENFILE("B.INI", PlainIniFile::kReadWrite));
    EXPECT_EQ(ini.GETVALUE("L", "long", ""), longValue);
    ASSERT_TRUE(ini.CLOSE());
    EXPECT_FALSE(ini.ISOPEN());
    EXPECT_TRUE(ini.HANDLE().isNil());
    EXPECT_EQ(ini.SECTIONS(), 0);
  }
  const std::string written = slurp("B.INI");
  EXPECT_EQ(written, "\tlead = 1\r\n\r\n[S]\r\n\tk = v\r\n" + padded(";note") +
                         "\r\n\thidden = 2\r\n\r\n[L]\r\n\tlong = " + longValue +
                         "\r\n\r\n[Z]\r\n\tlast = no end\r\n");

  // What was written reads back the same, and writing it again changes nothing.
  PlainIniFile again;
  ASSERT_TRUE(again.OPENFILE("B.INI", PlainIniFile::kReadWrite));
  EXPECT_EQ(again.PARNAM(2, 1), "hidden");
  EXPECT_EQ(again.GETVALUE("Z", "last", ""), "no end");
  ASSERT_TRUE(again.CLOSE());
  EXPECT_EQ(slurp("B.INI"), written);
}

// A section line may carry a note after its "]"; its keys stay its own, also through a rewrite.
TEST_F(PlainIni, ASectionLineWithANoteKeepsItsKeys) {
  put("N.INI", "[A]\na=1\n[B] ; note\nb=2\n[C]\t;x=1\nc=3\n");
  {
    PlainIniFile ini;
    ASSERT_TRUE(ini.OPENFILE("N.INI", PlainIniFile::kReadWrite));
    ASSERT_EQ(ini.SECTIONS(), 3);
    EXPECT_EQ(ini.SECNAME(2), "B");
    EXPECT_EQ(ini.GETVALUE("B", "b", "?"), "2");
    EXPECT_EQ(ini.GETVALUE("A", "b", "?"), "?");
    EXPECT_EQ(ini.SECNAME(3), "C");
    EXPECT_EQ(ini.GETVALUE("C", "c", "?"), "3");
    EXPECT_EQ(ini.PARAMS(3), 1);
    ASSERT_TRUE(ini.CLOSE());
  }
  EXPECT_EQ(slurp("N.INI"),
            "\r\n[A]\r\n\ta = 1\r\n\r\n[B] ; note\r\n\tb = 2\r\n\r\n[C]\t;x=1\r\n\tc = 3\r\n");
}

TEST_F(PlainIni, SetValueOnlyInAWriteModeAndNeverBreakingTheFile) {
  put("C.INI", "[S]\nk=old\n");
  PlainIniFile reader;
  ASSERT_TRUE(reader.OPENFILE("C.INI", PlainIniFile::kReadOnly));
  EXPECT_FALSE(reader.SETVALUE("S", "k", "new"));
  ASSERT_TRUE(reader.CLOSE());
  EXPECT_EQ(slurp("C.INI"), "[S]\nk=old\n");       // a read-only close writes nothing
  EXPECT_FALSE(reader.SETVALUE("S", "k", "new"));  // closed

  PlainIniFile ini;
  ASSERT_TRUE(ini.OPENFILE("C.INI", PlainIniFile::kReadWrite));
  EXPECT_EQ(ini.SETVALUE("S", "k", "new"), "new");
  EXPECT_EQ(ini.SETVALUE("S", "added", ""), "");
  EXPECT_EQ(ini.SETVALUE("T", "k", "in a new section"), "in a new section");
  struct Refused {
    const char* what;
    std::string section, key, value;
  };
  const Refused refused[] = {
      {"line end in the value", "S", "k", "x\r\n[EVIL]\r\n\tk = y"},
      {"line feed in the key", "S", "a\nb", "x"},
      {"line end in the section", "S]\r\n[T", "k", "x"},
      {"= in the key", "S", "a=b", "x"},
  };
  for (const auto& r : refused) EXPECT_FALSE(ini.SETVALUE(r.section, r.key, r.value)) << r.what;
  const std::string nul("a\0b", 3);
  EXPECT_EQ(ini.SETVALUE("S", "nul", nul), nul);
  ASSERT_TRUE(ini.CLOSE());
  EXPECT_EQ(slurp("C.INI"), "\r\n[S]\r\n\tk = new\r\n\tadded = \r\n\tnul = " + nul +
                                "\r\n\r\n[T]\r\n\tk = in a new section\r\n");

  PlainIniFile back;
  ASSERT_TRUE(back.OPENFILE("C.INI", PlainIniFile::kReadOnly));
  EXPECT_EQ(back.SECTIONS(), 2);
  EXPECT_EQ(back.GETVALUE("S", "nul", "?"), nul);
  EXPECT_EQ(back.GETVALUE("S", "added", "?"), "");
}

TEST_F(PlainIni, ModesCreateOnlyWhatTheyMayAndANewFileReplacesTheOldOnlyAtTheClose) {
  PlainIniFile missing;
  EXPECT_FALSE(missing.OPENFILE("NONE.INI", PlainIniFile::kReadOnly));
  EXPECT_EQ(missing.ERROR(), os::dos::kNotFound);
  EXPECT_FALSE(missing.ISOPEN());
  EXPECT_FALSE(os::exists("NONE.INI"));

  auto created = INIFILE("MADE.INI", PlainIniFile::kReadWrite);
  EXPECT_TRUE(created->ISOPEN());
  EXPECT_EQ(created->NAME(), "MADE.INI");
  EXPECT_EQ(created->WRITE(), 1);
  EXPECT_TRUE(os::exists("MADE.INI"));
  ASSERT_TRUE(created->CLOSE());
  EXPECT_EQ(slurp("MADE.INI"), "");

  put("OLD.INI", "[OLD]\nk=v\n");
  PlainIniFile fresh;
  ASSERT_TRUE(fresh.OPENFILE("OLD.INI", PlainIniFile::kNewFile));
  EXPECT_EQ(fresh.SECTIONS(), 0);
  EXPECT_EQ(fresh.GETVALUE("OLD", "k", "?"), "?");
  fresh.SETVALUE("NEW", "k", "v");
  EXPECT_EQ(slurp("OLD.INI"), "[OLD]\nk=v\n");  // until the close the old file stands
  ASSERT_TRUE(fresh.CLOSE());
  EXPECT_EQ(slurp("OLD.INI"), "\r\n[NEW]\r\n\tk = v\r\n");
}

TEST_F(PlainIni, AWriterDeniesOtherWritersButNotReaders) {
  put("S.INI", "[S]\nk=v\n");
  PlainIniFile writer;
  ASSERT_TRUE(writer.OPENFILE("S.INI", PlainIniFile::kReadWrite));
  kvor_test::Holder other([] {
    PlainIniFile second;
    return !second.OPENFILE("S.INI", PlainIniFile::kReadWrite) && second.ERROR() == os::dos::kSharing &&
           !second.ISOPEN();
  });
  EXPECT_TRUE(other.taken());
  other.release();
  kvor_test::Holder reader([] {
    PlainIniFile second;
    return second.OPENFILE("S.INI", PlainIniFile::kReadOnly) && second.GETVALUE("S", "k", "") == "v";
  });
  EXPECT_TRUE(reader.taken());
  reader.release();
  ASSERT_TRUE(writer.CLOSE());
  kvor_test::Holder after([] {
    PlainIniFile second;
    return second.OPENFILE("S.INI", PlainIniFile::kReadWrite);
  });
  EXPECT_TRUE(after.taken());
}

TEST_F(PlainIni, HostileFilesReadWithoutHarmAndKeepTheirKeys) {
  // A line far longer than a read block, with NUL bytes, and a CR LF split across two blocks.
  std::string huge(150000, 'h');
  huge[70000] = '\0';
  std::string text = "[S]\nhuge=" + huge + "\n";
  text += std::string(64000 - text.size() % 64000 - 1, ' ') + "\r\nafter=1\r\n";
  put("H.INI", text);
  PlainIniFile ini;
  ASSERT_TRUE(ini.OPENFILE("H.INI", PlainIniFile::kReadOnly));
  EXPECT_EQ(ini.GETVALUE("S", "huge", ""), huge);
  EXPECT_EQ(ini.GETVALUE("S", "after", ""), "1");

  // No sections at all: the keys stay and come back at the top.
  put("N.INI", "a=1\nb=2");
  PlainIniFile keysOnly;
  ASSERT_TRUE(keysOnly.OPENFILE("N.INI", PlainIniFile::kReadWrite));
  EXPECT_EQ(keysOnly.SECTIONS(), 0);
  ASSERT_TRUE(keysOnly.CLOSE());
  EXPECT_EQ(slurp("N.INI"), "\ta = 1\r\n\tb = 2\r\n");

  // Only bytes that are no INI at all.
  put("G.INI", std::string("\0\0[\x01\n\xFF\xFE", 7));
  PlainIniFile garbage;
  ASSERT_TRUE(garbage.OPENFILE("G.INI", PlainIniFile::kReadOnly));
  EXPECT_EQ(garbage.SECTIONS(), 0);
}

class PlainIniOnScreen : public testing::DialogTest {};

TEST_F(PlainIniOnScreen, TheProgressWindowLeavesTheScreenAsItWas) {
  put("P.INI", "[S]\nk=v\n");
  scr().put(10, 20, "what was there before");
  const std::string before = script().rowText(10);
  PlainIniFile ini;
  ASSERT_TRUE(ini.OPENFILE("P.INI", PlainIniFile::kReadOnly));
  EXPECT_EQ(script().rowText(10), before);
}

// How many files the folder holds: a rewrite's temporary file shows as one more.
size_t filesIn(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
  return n;
}

// A program killed while it writes the file back leaves the old file or the new one, never a part.
// Most runs kill the writer the moment its writing shows (a new file in the folder, or the file's
// size changed); the others after fixed delays; the last run is not killed, so the check is shown a
// finished rewrite too.
TEST_F(PlainIni, AKilledRewriteLeavesTheOldOrTheNewFile) {
  const std::string old = "[OLD]\r\nk=v\r\n";
  constexpr int kWhenWritingShows = -1, kNotKilled = -2;
  for (int delayUs : {kWhenWritingShows, kWhenWritingShows, kWhenWritingShows, 0, 1000, 10000, kNotKilled}) {
    put("K.INI", old);
    const size_t filesBefore = filesIn(dir_);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      PlainIniFile ini;
      if (!ini.OPENFILE("K.INI", PlainIniFile::kNewFile)) _exit(2);
      for (int i = 0; i < 3000; ++i) ini.SETVALUE("NEW", "key" + std::to_string(i), std::string(2000, 'x'));
      if (write(ready[1], "r", 1) != 1) _exit(3);
      ini.CLOSE();
      _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_TRUE(kvor_test::readFromChild(ready[0], &c, 1));
    close(ready[0]);
    if (delayUs == kWhenWritingShows) {
      for (int i = 0; i < 2000000 && filesIn(dir_) == filesBefore &&
                      std::filesystem::file_size(dir_ + "/K.INI") == old.size();
           ++i) {
      }
      kill(child, SIGKILL);
    } else if (delayUs >= 0) {
      usleep(static_cast<useconds_t>(delayUs));
      kill(child, SIGKILL);
    }
    int status = kvor_test::waitChild(child);
    EXPECT_TRUE(status == -1 || status == 0) << status;

    const std::string now = slurp("K.INI");
    if (delayUs != kNotKilled && now == old) continue;
    PlainIniFile ini;
    ASSERT_TRUE(ini.OPENFILE("K.INI", PlainIniFile::kReadOnly)) << delayUs;
    ASSERT_EQ(ini.SECTIONS(), 1) << delayUs;
    EXPECT_EQ(ini.PARAMS(1), 3000) << delayUs;
    EXPECT_EQ(ini.PARNAM(1, 3000), "key2999") << delayUs;
  }
}

}  // namespace
}  // namespace kvor
