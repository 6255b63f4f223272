#include "tary/composition_journal.h"

#include <cstdio>
#include <optional>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/locks.h"
#include "kvor/data/opener.h"
#include "kvor/data/timed_retry.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "tary/tables.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr std::string_view kMagic = "GRUPGC1\n";
constexpr std::string_view kEnd = "END ";
constexpr size_t kHashDigits = 16;
// Far above the journal of the largest group a price list holds; a bigger file is not one of ours
// and is not read into memory.
constexpr uint64_t kLargestJournal = 64ull << 20;

uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 14695981039346656037ULL;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  return h;
}

std::string hex(uint64_t v) {
  char text[kHashDigits + 1];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

void putPiece(std::string& out, std::string_view piece) {
  out += std::to_string(piece.size());
  out += ':';
  out += piece;
}

// Reads the pieces of a journal one by one; any step that does not fit the text fails.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}
  std::optional<size_t> number(char end) {
    size_t value = 0, digits = 0;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
      if (++digits > 10) return std::nullopt;
      value = value * 10 + size_t(text_[at_++] - '0');
    }
    if (digits == 0 || at_ >= text_.size() || text_[at_] != end) return std::nullopt;
    ++at_;
    return value;
  }
  std::optional<std::string> piece() {
    std::optional<size_t> length = number(':');
    if (!length || *length > text_.size() - at_) return std::nullopt;
    std::string out(text_.substr(at_, *length));
    at_ += *length;
    return out;
  }
  bool expect(char c) { return at_ < text_.size() && text_[at_++] == c; }
  bool atEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

struct Fields {
  int index, group, position;
};

Fields fieldsOf(db::Table& t) {
  return {t.fieldIndex("SWW"), t.fieldIndex("CENNIK"), t.fieldIndex("CENNIKPOZ")};
}

std::string text(db::Table& t, int field) {
  return field < 0 ? std::string() : std::string(t.get(field).textOr());
}

bool holds(db::Table& t, const Fields& f, const std::string& index, const std::string& group,
           const std::string& position) {
  return !t.deleted() && text(t, f.index) == index && text(t, f.group) == group &&
         text(t, f.position) == position;
}

std::string journalPath(std::string path) {
  const size_t slash = path.find_last_of("\\/:");
  const size_t dot = path.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".JRN";
}

// The journal file, opened (made when missing and asked to) and locked for this workstation alone.
std::optional<os::File> takeJournal(db::Table& t, bool make) {
  const std::string path = journalPath(t.path());
  os::Result<os::File> file = os::File::open(path, os::Access::ReadWrite);
  if (!file.ok() && file.error == os::dos::kNotFound && make) {
    file = os::File::createNew(path);
    if (!file.ok() && file.error == os::dos::kExists) file = os::File::open(path, os::Access::ReadWrite);
  }
  if (!file.ok()) return std::nullopt;
  os::File& f = file.value;
  const bool locked = kvor::LOOPTIMEOUTED([&] { return f.lock(0, 1, true) == 0; }, kvor::lockBudget("PRNTR"),
                                          "Proszę czekać na dostęp do zbioru"_cp852,
                                          "Zbiór chwilowo niedostępny"_cp852, false);
  if (!locked) return std::nullopt;
  return std::move(f);
}

std::string contentOf(os::File& f) {
  os::Result<uint64_t> size = f.size();
  if (!size.ok() || size.value == 0 || size.value > kLargestJournal) return {};
  std::string bytes(size_t(size.value), '\0');
  os::Result<size_t> got = f.readAt(0, bytes.data(), bytes.size());
  bytes.resize(got.value);
  return bytes;
}

bool putDown(os::File& f, std::string_view bytes) {
  if (f.resize(0) != 0) return false;
  if (!bytes.empty() && !f.writeAt(0, bytes.data(), bytes.size()).ok()) return false;
  return f.sync() == 0;
}

void unlockAll(db::Table& t, const std::vector<uint32_t>& records) {
  for (uint32_t r : records) t.unlock(r);
}

// Locks every record of the changes, keeping the others; on a refusal every lock taken is given
// back and the refused record is the result.
std::optional<size_t> lockEach(db::Table& t, const std::vector<Change>& changes,
                               std::vector<uint32_t>& held) {
  for (size_t i = 0; i < changes.size(); ++i) {
    const uint32_t record = changes[i].before.record;
    if (t.isLocked(record)) continue;
    t.goTo(record);
    if (t.eof() || !kvor::LOCKREC(false, false, true)) {
      unlockAll(t, held);
      held.clear();
      return i;
    }
    held.push_back(record);
  }
  return std::nullopt;
}

void write(db::Table& t, const Fields& f, const Change& c) {
  t.goTo(c.before.record);
  t.put(f.group, rt::Value(c.group));
  t.put(f.position, rt::Value(c.position));
  t.flush();
}

// Puts down what a journal holds: each record still as the plan saw it gets its change; one that
// already has it, or that another workstation changed since, is left.
void finish(db::Table& t, const Fields& f, const std::vector<Change>& changes) {
  for (const Change& c : changes) {
    t.goTo(c.before.record);
    if (t.eof() || !holds(t, f, c.before.index, c.before.group, c.before.position)) continue;
    write(t, f, c);
  }
  t.commit();
}

// A pending journal finished under the journal's lock; false when its records are held now.
bool finishPending(db::Table& t, os::File& journal) {
  std::optional<std::vector<Change>> pending = readJournal(contentOf(journal));
  if (!pending || pending->empty()) return true;
  std::vector<uint32_t> held;
  if (lockEach(t, *pending, held)) return false;
  finish(t, fieldsOf(t), *pending);
  const bool cleared = putDown(journal, {});
  unlockAll(t, held);
  return cleared;
}

}  // namespace

std::string journalText(const std::vector<Change>& changes) {
  std::string out(kMagic);
  out += std::to_string(changes.size()) + "\n";
  for (const Change& c : changes) {
    out += std::to_string(c.before.record) + ",";
    for (const std::string* piece :
         {&c.before.index, &c.before.group, &c.before.position, &c.group, &c.position})
      putPiece(out, *piece);
    out += '\n';
  }
  out += kEnd;
  out += hex(fnv1a(out));
  return out;
}

std::optional<std::vector<Change>> readJournal(const std::string& text) {
  const size_t tail = kEnd.size() + kHashDigits;
  if (text.size() < kMagic.size() + tail || text.compare(0, kMagic.size(), kMagic) != 0) return std::nullopt;
  const std::string_view body(text.data(), text.size() - kHashDigits);
  if (body.substr(body.size() - kEnd.size()) != kEnd || hex(fnv1a(body)) != text.substr(body.size()))
    return std::nullopt;
  Reader r(std::string_view(body).substr(kMagic.size(), body.size() - kMagic.size() - kEnd.size()));
  std::optional<size_t> count = r.number('\n');
  if (!count) return std::nullopt;
  std::vector<Change> out;
  for (size_t i = 0; i < *count; ++i) {
    std::optional<size_t> record = r.number(',');
    if (!record || *record == 0 || *record > UINT32_MAX) return std::nullopt;
    Change c;
    c.before.record = static_cast<uint32_t>(*record);
    for (std::string* piece : {&c.before.index, &c.before.group, &c.before.position, &c.group, &c.position}) {
      std::optional<std::string> p = r.piece();
      if (!p) return std::nullopt;
      *piece = std::move(*p);
    }
    if (!r.expect('\n')) return std::nullopt;
    out.push_back(std::move(c));
  }
  if (!r.atEnd()) return std::nullopt;
  return out;
}

ApplyResult applyChanges(const std::vector<Change>& changes) {
  if (changes.empty()) return {};
  db::Table& t = kvor::workAreas().current();
  std::optional<os::File> journal = takeJournal(t, true);
  if (!journal || !finishPending(t, *journal)) return {ApplyResult::Busy, {}};
  const Fields f = fieldsOf(t);
  std::vector<uint32_t> held;
  if (std::optional<size_t> refused = lockEach(t, changes, held))
    return {ApplyResult::Locked, changes[*refused].before.index};
  // The lock read each record again: one that another workstation changed after the plan was made
  // would get a place computed from what it no longer holds.
  for (const Change& c : changes) {
    t.goTo(c.before.record);
    if (!holds(t, f, c.before.index, c.before.group, c.before.position)) {
      unlockAll(t, held);
      return {ApplyResult::Changed, c.before.index};
    }
  }
  if (!putDown(*journal, journalText(changes))) {
    unlockAll(t, held);
    return {ApplyResult::Busy, {}};
  }
  for (const Change& c : changes) write(t, f, c);
  t.commit();
  // Left in place when it cannot be emptied: finishing it again changes nothing.
  (void)putDown(*journal, {});
  unlockAll(t, held);
  return {};
}

bool finishPendingChanges() {
  db::Table& t = kvor::workAreas().current();
  std::optional<os::File> journal = takeJournal(t, false);
  if (!journal) return true;
  return finishPending(t, *journal);
}

bool settleCompositionJournal() {
  std::optional<kvor::TableDefinition> def = kvor::KVORFILE(kPriceList);
  if (!def) return true;
  kvor::KVORPREPARE(*def);
  // Most starts find no journal, or an empty one: the price list is not opened for nothing.
  os::Result<uint64_t> size = os::fileSize(journalPath(kvor::dbfPathOf(*def)));
  if (!size.ok() || size.value == 0) return true;
  db::WorkAreas& areas = kvor::workAreas();
  const int previous = areas.selected();
  const bool wasOpen = areas.tableIn(kPriceList) != nullptr;
  // A price list that cannot be opened has been reported by the opener.
  if (!wasOpen && !kvor::KVOROPEN(kPriceList)) return false;
  areas.select(kPriceList);
  const bool settled = finishPendingChanges();
  if (!wasOpen) kvor::KVORCLOSE(rt::Value(kPriceList));
  areas.select(previous);
  if (!settled)
    kvor::MYALERT(
        rt::Value("Nie można dokończyć przerwanego ustawiania grup cennika;"
                  "(pozycje zajęte przez inne stanowisko).;"
                  "Dokończy je otwarcie grupy w edytorze lub następne uruchomienie."_cp852));
  return settled;
}

}  // namespace tary
