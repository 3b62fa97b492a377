// The on-disk form of the record files: data file, key files and log.
//
// Each of the eight files is kept as (CAMPER shown; the others alike):
//   CAMPER.DAT         the data file: header, then one fixed slot per record
//   CAMPER.ALPHA.KEY   one key file per key, named after the key's name after
//                      the colon: B+tree pages of 4096 bytes
//   CAMPER.LOG         the log of changes since the last checkpoint
// Temporary files of a key rebuild are CAMPER.ALPHA.RUN (sorted runs) and,
// with durable writes on, CAMPER.ALPHA.NEW (the new key file, renamed over
// the old one when complete; off, the key file is written over in place, its
// header first stamped with generation 0, so out of date, and written last).
//
// All integers are little-endian unless said otherwise. Every header, slot,
// page and log record carries a CRC-32C (Castagnoli) checksum.
//
// DATA FILE HEADER. Two copies of 512 bytes at offsets 0 and 512; bytes 1024
// to 4095 are zero. A checkpoint writes the copy that does not hold the
// current generation, so a torn header write leaves the other copy whole.
//   OFFSET SIZE DESCRIPTION
//        0    4 checksum of bytes 4..511 of this copy
//        4    8 magic "HFDATA02"
//       12    4 record length of the layout (CAMPER: 281)
//       16    4 slot size (record length + 12)
//       20    4 layout signature: checksum of the field and key declarations
//       24    8 file id: random, chosen at create; ties keys and log to it
//       32    8 generation: raised by every checkpoint
//       40    4 slot count: slots in the file, used or free
//       44    4 live count: slots holding a record
//       48    4 head of the free-slot chain (slot number, 0 = none)
//       52   12 file name, NUL-padded ("CAMPER")
//       64    1 session mark: 1 while changes of this generation may wait in
//               the log (written before the first change of a generation,
//               into the copy that does not hold the generation's clean
//               header; cleared by the checkpoint that ends it), else 0.
//               Files of a program that kept no mark have 0 here.
//       65  447 zero
//
// DATA PAGES. From offset 4096 the file is 4096-byte pages of P = 4096 / slot
// size slots each (CAMPER: 13), the rest of a page zero, so that no slot
// crosses a page's end: slot n (n = 1, 2, ...) is at offset
// 4096 * (1 + (n - 1) / P) + ((n - 1) % P) * slot size. The file ends with
// the last slot written (a last page only as long as its slots).
// SLOT:
//   OFFSET SIZE DESCRIPTION
//        0    1 status: 'L' (0x4C) holds a record, 'F' (0x46) free
//        1    3 zero
//        4    4 free slot: the next free slot of the chain (0 = end); else 0
//        8    4 checksum of the slot number (4 bytes) and bytes 0..7 and
//               12..end of the slot, the checksum field left out
//       12    N record bytes, as the record buffer holds them (zero if free)
// A slot of all zero bytes was never written: it can lie only past the
// slots the header counts (invariant 6), and is free and outside the chain.
// The slot number is the record's position: stable while the record exists.
//
// KEY FILE. Page 0 is the header, pages 1.. are tree pages.
//   Header page:
//   OFFSET SIZE DESCRIPTION
//        0    4 checksum of bytes 4..4095
//        4    8 magic "HFKEY001"
//       12    4 entry length E (key bytes + 4)
//       16    4 key signature: checksum of the key declaration
//       20    8 file id of the data file
//       28    8 generation of the data file when this key was last in step
//       36    4 root page (0: the key has no entries)
//       40    4 height (0 empty; 1: the root is a leaf)
//       44    4 page count, header included; the file is exactly this long
//       48    4 head of the free-page chain (0 = none)
//       52    4 entry count
//   Tree page:
//        0    4 checksum of bytes 4..4095
//        4    4 page number of this page
//        8    1 kind: 1 leaf, 2 interior, 3 free
//        9    1 zero
//       10    2 entry count c
//       12    4 leaf: previous leaf (0 = none); else 0
//       16    4 leaf: next leaf (0 = none); free: next free page; else 0
//       20    . leaf: c entries of E bytes, ascending;
//               interior: c cells of child page (4 bytes) + E bytes, the
//               entry bytes the lowest bound of the child's entries (the
//               first cell's bound is not used)
//   An entry is the normalised key bytes followed by the record's slot
//   number, big-endian, so that memcmp orders entries: text with a..z as
//   A..Z, other bytes unchanged; packed decimal of B bytes as the value plus
//   2^(8B-1), B bytes big-endian.
//
// LOG. A header of 32 bytes, then records of 16 + N bytes. The records of a
// generation start again at the beginning of the file, so the file may be
// longer than they are: whatever follows the last valid record (zeros, or
// records of an earlier generation, whose checksums were seeded by another
// header) is not part of the log. The file is kept a whole number of log
// extents (kLogExtent bytes) long, extended and synced before a record
// would pass its end, so that a log cut short shows by its length. The
// log's header is written and synced before the session mark is set.
//   OFFSET SIZE DESCRIPTION
//        0    4 checksum of bytes 4..31
//        4    8 magic "HFLOG001"
//       12    8 file id of the data file
//       20    8 generation of the data file the log continues
//       28    4 record length N
//   Record:
//        0    4 checksum of bytes 4..end, continued from the header checksum
//        4    4 sequence number, 1 for the first record of the log
//        8    4 slot number
//       12    1 operation: 1 the slot holds the image below, 2 the slot freed
//       13    3 zero
//       16    N record image (zero for a freed slot)
//
// Invariants (each sync is made only with durable writes on; off, nothing is
// synced and only the order of the writes remains):
//  1. A change is committed when its log record is written and synced; only
//     then do the data slot and the key pages change, in the page cache,
//     which writes them back (without syncing) when it needs their room.
//  2. A checkpoint (at close, and when the log passes its bound) writes all
//     changed key pages, stamps each key header with the next generation and
//     syncs it, writes the changed data pages and syncs them, then writes the
//     data header with that generation and syncs it; the log is stale from
//     then on.
//  3. A header with the session mark set means a session that did not
//     close: its log must be whole (a sound header of this file and
//     generation, whole extents long, and no record that fails its checksum
//     followed by one that holds), or the open fails with 36 and changes
//     nothing; a sound log's records are written into the slots as below,
//     and a log with none has the mark cleared. With one header copy
//     damaged, the log must show the changes are in the slots already (a
//     sound header of an earlier generation) or be read as above; a missing
//     or damaged log then fails the open with 36. Every log record,
//     whichever reads it (the open, the heal, the file check), goes through
//     one reader (log_record.h).
//     A log whose header names this data file and its current generation and
//     that holds at least one valid record means a crash: open writes its
//     records into the slots (the same result however often it runs),
//     recounts the header from the slots, moves the generation two on (a
//     checkpoint that failed half-way may have stamped keys with the next)
//     and reports the keys as out of date (46). A log of the current
//     generation is emptied at open; a log of another file or generation is
//     stale and ignored. Before anything is written, every record is checked
//     against the file (sequence in turn, slot 1 up to one past the highest
//     slot so far, a known operation, zero bytes zero, a freed slot's image
//     zero; the header's record length the file's), the file must hold every
//     slot its header counts, and each of those slots the log does not
//     write must be sound (not all zero, checksum good): otherwise the open
//     fails with 36 and changes nothing.
//  6. Every slot up to the header's slot count has been written: a slot of
//     zeros there is damage. A data file of no bytes is a create that had
//     not written yet, and open reports it missing (2), unless its key
//     files list records or its log holds changes: then the data file was
//     lost, and the open fails with 36 (so does a missing one). A data, key
//     or log file that is not a regular file is refused (36, keys 38).
//  7. A key file that met damage while in use has its header stamped with
//     generation 0 at once and is left out of every checkpoint, so that the
//     next open reports it out of date.
//  4. A key file is in step only when its file id and generation equal the
//     data file's and its entry count equals the live count.
//  5. Slot numbers only grow the file; a freed slot joins the free chain and
//     is given out again before the file grows.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace store::format {

constexpr std::uint32_t kHeaderCopySize = 512;
constexpr std::uint32_t kDataStart = 4096;
constexpr std::uint32_t kSlotOverhead = 12;
constexpr std::uint8_t kSlotLive = 'L';
constexpr std::uint8_t kSlotFree = 'F';
constexpr char kDataMagic[8] = {'H', 'F', 'D', 'A', 'T', 'A', '0', '2'};

constexpr std::uint32_t kPageSize = 4096;
constexpr std::uint32_t kPageHeader = 20;
constexpr std::uint8_t kPageLeaf = 1;
constexpr std::uint8_t kPageInterior = 2;
constexpr std::uint8_t kPageFree = 3;
constexpr char kKeyMagic[8] = {'H', 'F', 'K', 'E', 'Y', '0', '0', '1'};

constexpr std::uint32_t kLogHeader = 32;
constexpr std::uint32_t kLogExtent = 64u << 10;
constexpr std::uint32_t kLogRecordHeader = 16;
constexpr std::uint8_t kLogWrite = 1;
constexpr std::uint8_t kLogFree = 2;
constexpr char kLogMagic[8] = {'H', 'F', 'L', 'O', 'G', '0', '0', '1'};

// Every header, slot, page and log record: its checksum covers what follows
// the first kChecksumSize bytes (a slot's checksum aside, which sits in the
// middle). Magics are kMagicSize bytes.
constexpr std::uint32_t kChecksumSize = 4;
constexpr std::uint32_t kMagicSize = 8;
// An entry ends with the record's slot number; an interior cell starts with
// the child's page number.
constexpr std::uint32_t kEntrySlotSize = 4;
constexpr std::uint32_t kChildSize = 4;

// Offsets in a copy of the data file header.
namespace data_header {
constexpr std::uint32_t kChecksum = 0;
constexpr std::uint32_t kMagic = 4;
constexpr std::uint32_t kRecordLength = 12;
constexpr std::uint32_t kSlotSize = 16;
constexpr std::uint32_t kSignature = 20;
constexpr std::uint32_t kFileId = 24;
constexpr std::uint32_t kGeneration = 32;
constexpr std::uint32_t kSlotCount = 40;
constexpr std::uint32_t kLiveCount = 44;
constexpr std::uint32_t kFreeHead = 48;
constexpr std::uint32_t kName = 52;
constexpr std::uint32_t kNameSize = 12;
constexpr std::uint32_t kSessionOpen = 64;
}  // namespace data_header

// Offsets in a data slot.
namespace data_slot {
constexpr std::uint32_t kStatus = 0;
constexpr std::uint32_t kNextFree = 4;
constexpr std::uint32_t kChecksum = 8;
constexpr std::uint32_t kRecord = 12;
// The bytes before the checksum, covered by it.
constexpr std::uint32_t kBeforeChecksum = kChecksum;
static_assert(kRecord == kSlotOverhead);
}  // namespace data_slot

// Offsets in a key file's header page.
namespace key_header {
constexpr std::uint32_t kChecksum = 0;
constexpr std::uint32_t kMagic = 4;
constexpr std::uint32_t kEntryLength = 12;
constexpr std::uint32_t kSignature = 16;
constexpr std::uint32_t kFileId = 20;
constexpr std::uint32_t kGeneration = 28;
constexpr std::uint32_t kRoot = 36;
constexpr std::uint32_t kHeight = 40;
constexpr std::uint32_t kPageCount = 44;
constexpr std::uint32_t kFreeHead = 48;
constexpr std::uint32_t kEntryCount = 52;
}  // namespace key_header

// Offsets in a tree page.
namespace tree_page {
constexpr std::uint32_t kChecksum = 0;
constexpr std::uint32_t kPageNumber = 4;
constexpr std::uint32_t kKind = 8;
constexpr std::uint32_t kCount = 10;
constexpr std::uint32_t kPrevious = 12;  // leaf: previous leaf
constexpr std::uint32_t kNext = 16;      // leaf: next leaf; free: next free page
constexpr std::uint32_t kEntries = 20;
static_assert(kEntries == kPageHeader);
}  // namespace tree_page

// Offsets in the log header.
namespace log_header {
constexpr std::uint32_t kChecksum = 0;
constexpr std::uint32_t kMagic = 4;
constexpr std::uint32_t kFileId = 12;
constexpr std::uint32_t kGeneration = 20;
constexpr std::uint32_t kRecordLength = 28;
static_assert(kRecordLength + 4 == kLogHeader);
}  // namespace log_header

// Offsets in a log record.
namespace log_record {
constexpr std::uint32_t kChecksum = 0;
constexpr std::uint32_t kSequence = 4;
constexpr std::uint32_t kSlot = 8;
constexpr std::uint32_t kOperation = 12;
constexpr std::uint32_t kZero = 13;  // three zero bytes
constexpr std::uint32_t kImage = 16;
static_assert(kImage == kLogRecordHeader);
}  // namespace log_record

inline void put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void put64(std::uint8_t* p, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline std::uint16_t get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t get32(const std::uint8_t* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline std::uint64_t get64(const std::uint8_t* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
inline void put32be(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// Whether n bytes are all zeros: the first is, and each equals the next
// (the library's memcmp compares many bytes at a time, where a loop of
// single bytes made reading a log's unused tail the bulk of a file check).
inline bool all_zero(const std::uint8_t* p, std::size_t n) {
  return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0);
}
inline std::uint32_t get32be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}

// A word read from memory as big-endian, so that comparing words orders as
// memcmp orders their bytes.
inline std::uint64_t big64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}
inline std::uint32_t big32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  return v;
}

// memcmp's order of two entries of n bytes, eight bytes at a time: the
// comparison every key search and sort makes.
inline int compare_entries(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t n) {
  for (; n >= 8; a += 8, b += 8, n -= 8) {
    std::uint64_t x = big64(a), y = big64(b);
    if (x != y) return x < y ? -1 : 1;
  }
  if (n >= 4) {
    std::uint32_t x = big32(a), y = big32(b);
    if (x != y) return x < y ? -1 : 1;
    a += 4;
    b += 4;
    n -= 4;
  }
  for (; n > 0; ++a, ++b, --n)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}

}  // namespace store::format
