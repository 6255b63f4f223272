// The index check: walks an index file page by page, straight from the file, and reports every
// fault it finds: pages that do not decode, a tree that is not balanced or reaches a page twice,
// pages filled below half a page (the root excepted) or a branch with one child, keys out of order
// under the collation within a page and from page to page, a broken chain of unused pages, and (given the
// entries the table says it should hold) records with no key, with two keys or with a wrong one.
#pragma once

#include <string>
#include <vector>

#include "db/ntx_index.h"
#include "db/ntx_page_file.h"

namespace db {

struct NtxVerifyResult {
  std::vector<std::string> problems;  // empty when the index is sound
  uint64_t keys = 0;                  // entries found in the tree
  bool ok() const { return problems.empty(); }
};

// expected: (key, record number) of every live record that satisfies the FOR condition, keys as the
// key expression gives them; nullptr checks the structure only.  In a unique index a key value is
// expected once, on any one of the records that have it.
NtxVerifyResult verifyNtx(PageFile& file, const std::vector<NtxEntry>* expected);

}  // namespace db
