/*
 * Checks an index and collects its faults as text instead of stopping at the first. verifyNtx
 * decodes the header, then a Walker follows the unused chain and the tree, testing the structure
 * and gathering entries in tree order. When expected entries are given, compareEntries sorts both
 * sets and matches them. A header that cannot be read ends the check, since the root and key size
 * come from it; an error that escapes the walk still lets the comparison run on the entries
 * gathered so far.
 */
#include "db/ntx_verify.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "db/ntx_error.h"
#include "db/ntx_key.h"

namespace db {
namespace {

constexpr size_t kMaxProblems = 50;

class Walker {
 public:
  Walker(PageFile& file, const NtxHeader& h, NtxVerifyResult& result)
      : file_(file), h_(h), result_(result), fileSize_(file.size()) {}

  void walk() {
    // The chain goes first so that seen_ already holds the unused pages: a tree page that is also
    // on the chain then fails its insert in walkPage.
    walkFreeList();
    walkPage(h_.root, 0, true);
  }

  std::vector<NtxEntry> entries;  // weighted keys in tree order

 private:
  void problem(const std::string& text) {
    if (result_.problems.size() < kMaxProblems) result_.problems.push_back(text);
  }

  void walkFreeList() {
    for (uint32_t at = h_.freeList; at != 0;) {
      if (at % kNtxPageSize != 0 || uint64_t(at) + kNtxPageSize > fileSize_)
        return problem("unused page chain leaves the file at " + std::to_string(at));
      if (!seen_.insert(at).second) return problem("unused page chain loops at " + std::to_string(at));
      NtxPageBytes b;
      file_.readPage(at, b);
      at = decodeFreePage(b);
    }
  }

  // The depth limit and seen_ bound the recursion on a damaged file. A page that cannot be read or
  // decoded loses only its own subtree; the walk goes on with its siblings.
  void walkPage(uint32_t offset, size_t depth, bool root) {
    if (depth > 40) return problem("the tree is deeper than any index can be");
    if (!seen_.insert(offset).second)
      return problem("page " + std::to_string(offset) + " is reached twice (or is also unused)");
    NtxPageBytes b;
    NtxPage page;
    try {
      file_.readPage(offset, b);
      page = decodePage(h_, b, fileSize_, offset);
    } catch (const NtxError& e) {
      return problem(e.what());
    }
    weighInPlace(page.keys);
    checkFill(page, offset, root);
    if (page.leaf()) {
      if (leafDepth_ == SIZE_MAX) leafDepth_ = depth;
      if (depth != leafDepth_)
        problem("leaf page " + std::to_string(offset) + " is not at the depth of the others");
    }
    // A branch has one child more than it has keys. With two keys the visit runs child 0, key 0,
    // child 1, key 1, child 2.
    for (size_t i = 0; i <= page.count(); ++i) {
      if (!page.leaf()) walkPage(page.child[i], depth + 1, false);
      if (i == page.count()) break;
      take(page.keys.substr(i * h_.keySize, h_.keySize), page.recno[i], offset);
    }
  }

  // Every page but the root keeps at least a half page of keys, and a branch page (the root too) has
  // at least two children: a split or a merge that misses by one shows here.  Decoding has already
  // refused a page with more keys than it holds.
  void checkFill(const NtxPage& page, uint32_t offset, bool root) {
    const std::string where = " in the page at " + std::to_string(offset);
    if (!page.leaf() && page.count() == 0) problem("a branch page with one child" + where);
    if (!root && page.count() < std::max<size_t>(h_.halfPage, 1))
      problem(std::to_string(page.count()) + " keys, fewer than half a page (" + std::to_string(h_.halfPage) +
              ")" + where);
  }

  void take(std::string key, uint32_t recno, uint32_t offset) {
    if (!entries.empty()) {
      // Equal neighbours pass here, in a unique index too; compareEntries reports those.
      int c = std::memcmp(entries.back().key.data(), key.data(), key.size());
      if (h_.descending ? c < 0 : c > 0)
        problem("key of record " + std::to_string(recno) + " in page " + std::to_string(offset) +
                " is out of order");
    }
    entries.push_back({std::move(key), recno});
  }

  PageFile& file_;
  const NtxHeader& h_;
  NtxVerifyResult& result_;
  uint64_t fileSize_;
  std::set<uint32_t> seen_;      // pages met so far, tree and unused
  size_t leafDepth_ = SIZE_MAX;  // depth of the first leaf met
};

std::string show(const NtxEntry& e) {
  return "record " + std::to_string(e.recno) + " key \"" + unweighKey(e.key) + "\"";
}

void compareEntries(const NtxHeader& h, std::vector<NtxEntry> found, const std::vector<NtxEntry>& expectedRaw,
                    NtxVerifyResult& result) {
  auto problem = [&](const std::string& text) {
    if (result.problems.size() < kMaxProblems) result.problems.push_back(text);
  };
  std::vector<NtxEntry> expected;
  // Stored keys are padded and weighted, so the raw ones must be as well before they can match.
  for (const auto& e : expectedRaw) expected.push_back({weighKey(characterKey(e.key, h.keySize)), e.recno});
  auto byKeyRecno = [](const NtxEntry& a, const NtxEntry& b) {
    return a.key != b.key ? a.key < b.key : a.recno < b.recno;
  };
  // The searches and set differences below need both lists in this one order; found arrives in
  // tree order, which runs downwards in a descending index.
  std::sort(found.begin(), found.end(), byKeyRecno);
  std::sort(expected.begin(), expected.end(), byKeyRecno);

  // A record keyed twice is a fault whatever its keys are.
  std::vector<uint32_t> recnos;
  for (const auto& e : found) recnos.push_back(e.recno);
  std::sort(recnos.begin(), recnos.end());
  // Reports a record once however often it occurs: for 4, 4, 4 the second place reports, and the
  // third sees a 4 two places back and stays silent.
  for (size_t i = 1; i < recnos.size(); ++i)
    if (recnos[i] == recnos[i - 1] && (i < 2 || recnos[i - 2] != recnos[i]))
      problem("record " + std::to_string(recnos[i]) + " has more than one key");

  if (h.unique) {
    for (size_t i = 1; i < found.size(); ++i)
      if (found[i].key == found[i - 1].key) problem("unique key repeated: " + show(found[i]));
    for (const auto& e : found)
      if (!std::binary_search(expected.begin(), expected.end(), e, byKeyRecno))
        problem("key not matching the record: " + show(e));
    for (size_t i = 0; i < expected.size(); ++i) {
      if (i > 0 && expected[i].key == expected[i - 1].key) continue;
      // Record number 0 makes the search land on the first entry with this key, whichever record
      // holds it: expected (A, 3) and (A, 7) are both met by a found (A, 7).
      auto it = std::lower_bound(found.begin(), found.end(), NtxEntry{expected[i].key, 0}, byKeyRecno);
      if (it == found.end() || it->key != expected[i].key) problem("no key for " + show(expected[i]));
    }
    return;
  }
  // A record stored under a wrong key shows twice, its right key in missing and the stored one in
  // extra. A pair stored twice but expected once leaves one copy in extra.
  std::vector<NtxEntry> missing, extra;
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                      std::back_inserter(missing), byKeyRecno);
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(), std::back_inserter(extra),
                      byKeyRecno);
  for (const auto& e : missing) problem("no key for " + show(e));
  for (const auto& e : extra) problem("key not matching a record: " + show(e));
}

}  // namespace

NtxVerifyResult verifyNtx(PageFile& file, const std::vector<NtxEntry>* expected) {
  NtxVerifyResult result;
  NtxHeader h;
  try {
    if (file.size() < kNtxPageSize) {
      result.problems.push_back("the file is shorter than its header");
      return result;
    }
    NtxPageBytes b;
    file.readPage(0, b);
    h = decodeHeader(b, file.size());
  } catch (const NtxError& e) {
    result.problems.push_back(e.what());
    return result;
  }
  if (h.updating) result.problems.push_back("a change to the index was begun and never finished");
  Walker walker(file, h, result);
  try {
    walker.walk();
  } catch (const NtxError& e) {
    result.problems.push_back(e.what());
  }
  // Counted before the entries are moved away. Keys below an unreadable page are not in this
  // number, and the comparison can report them as missing.
  result.keys = walker.entries.size();
  if (expected) compareEntries(h, std::move(walker.entries), *expected, result);
  return result;
}

}  // namespace db
