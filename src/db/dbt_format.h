// The byte layout of a .DBT memo file (dBASE III), encoded and decoded without touching any file.
//
// The file is a row of 512-byte blocks, numbered from 0.
//   block 0, bytes 0..3  number of the next free block (little-endian); the rest of block 0 is zero
//   block n              a memo starts at the beginning of a block: its text, then 0x1A 0x1A, then
//                        zeros up to the end of its last block; a memo of L bytes takes
//                        (L + 2 + 511) / 512 blocks
// A table's M field holds the number of the memo's first block.  A memo rewritten with text that still
// fits its blocks stays where it is; a longer one is written at the next free block and the pointer
// in block 0 moves on.  The pointer normally equals the file's length in blocks; a writer that dies
// between moving it and writing its text (or another program doing so) leaves it past the end.  The text of a
// memo ends at its first 0x1A, so memo text cannot hold that byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/format_error.h"

namespace db {

inline constexpr size_t kMemoBlockSize = 512;
inline constexpr char kMemoEnd = 0x1A;

// Block 0 of a new memo file whose next free block is nextFree.
std::string encodeMemoHeader(uint32_t nextFree);

// The next free block from block 0 (at least 4 bytes of it); throws FormatError(Corruption) when it is
// 0.  A pointer past the end of the file is no damage: it only says where new blocks may start.
uint32_t decodeNextFree(std::string_view header);

// Blocks a file of fileSize bytes takes, a part block counted whole: where blocks appended go.
uint32_t memoBlocksIn(uint64_t fileSize);

// How many blocks a memo of this many bytes takes.
uint32_t memoBlockCount(size_t textLength);

// The blocks of a memo: text, 0x1A 0x1A, zeros to the block end.  Text holding 0x1A throws
// FormatError(DataType).
std::string encodeMemo(std::string_view text);

// Finds the end of a memo's text in bytes read from its first block on; npos while the terminator has
// not been seen (read more, or, at the end of the file, the memo is damaged).
size_t memoTextEnd(std::string_view bytes);

}  // namespace db
