// The check of one file: its data file, log and keys read as they stand and
// checked against each other (see file_check.h).
#include "store/file_check.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "store/checksum.h"
#include "store/file_impl.h"
#include "store/format.h"
#include "store/log_record.h"
#include "store/schema.h"

namespace store {

using namespace format;

namespace {

// "1 change", "3 changes".
std::string changes(std::uint32_t n) {
  return std::to_string(n) + (n == 1 ? " change" : " changes");
}

}  // namespace

// Reads both header copies, scans the log and lets plan_open choose the header the other checks
// compare against. A nonzero return means no header could be settled on. kOk can still leave
// problems noted and start_ set, as when the plan is to stop.
int FileCheck::load() {
  if (int rc = data_.size(size_)) {
    data_problem(0, std::string("cannot be read (") + std::string(error_text_for(rc)) + ")",
                 true);
    return rc;
  }
  if (size_ == 0) return err::kFileNotFound;
  std::uint8_t head[2 * kHeaderCopySize];
  std::size_t got = 0;
  // A file shorter than the two header copies is not read, so got stays 0 and the test below
  // reports it as cut short, just as it does a read that ends early.
  if (size_ >= sizeof head) {
    if (int rc = data_.read(0, head, sizeof head, got)) {
      data_problem(0, std::string("cannot be read (") + std::string(error_text_for(rc)) + ")",
                   true);
      return rc;
    }
  }
  if (got < sizeof head) {
    data_problem(0, "is cut short inside its header (INVALID DATA FILE)");
    start_ = err::kInvalidDataFile;
    return err::kInvalidDataFile;
  }
  bool valid[2];
  DataHeader copies[2];
  // The layout is tested before the valid flags, so a file written for another record layout is
  // named as such and not reported as having damaged headers.
  if (impl_.decode_headers(head, copies, valid) == err::kLayoutMismatch) {
    data_problem(0, "was written for another record layout (DATA FILE DOES NOT MATCH "
                    "PROGRAM)");
    start_ = err::kLayoutMismatch;
    return err::kLayoutMismatch;
  }
  if (!valid[0] && !valid[1]) {
    data_problem(0, "both copies of its header are damaged (INVALID DATA FILE)");
    start_ = err::kInvalidDataFile;
    return err::kInvalidDataFile;
  }
  // The log is judged against the newer valid copy, but the plan then names the copy to use, so
  // header_ is set only after plan_open has seen the scan.
  scan_log(env(), impl_.log_path(), copies[newer_copy(copies, valid)], def_.length, scan_);
  plan_ = plan_open(copies, valid, scan_);
  header_ = copies[plan_.header];
  for (int i = 0; i < 2; ++i)
    if (!valid[i])
      data_problem(0, "copy " + std::to_string(i + 1) + " of its header is damaged" +
                          (plan_.action == OpenPlan::kRecover
                               ? "; the next start counts the records again from the other"
                               : ""));
  if (valid[0] && valid[1] && copies[0].file_id != copies[1].file_id)
    data_problem(0, "the two copies of its header name different files");
  if (plan_.action == OpenPlan::kStop) {
    const bool unreadable = scan_.head == LogScan::kUnreadable;
    problems_.push_back({plan_.about_log ? log_name() : def_.data_file, 0,
                         unreadable ? "cannot be read (" +
                                          std::string(error_text_for(scan_.read_error)) + ")"
                                    : plan_.why,
                         unreadable});
    // load() goes on to the length test and returns kOk, since the slots may still be worth
    // reading. The code kept here is not replaced by later findings, which set start_ only when it
    // is still zero.
    start_ = plan_.code;
  } else if (pending() && (valid[0] && valid[1] && copies[0].file_id == copies[1].file_id)) {
    problems_.push_back(
        {log_name(), 0,
         "holds " + changes(pending()) +
             " of a session that ended without closing the file; the next start writes " +
             (pending() == 1 ? "it" : "them") + " into the data file and rebuilds its keys",
         false, true});
  } else if (pending()) {
    problems_.push_back(
        {log_name(), 0,
         "holds " + changes(pending()) +
             " that the data file may lack, its header copy being lost; the next start "
             "writes " + (pending() == 1 ? "it" : "them") +
             " into the data file again and rebuilds its keys"});
  }
  // Fewer slots than the header counts is noted but does not end the check. short_ makes
  // check_slots() skip comparing totals, which could not agree with slots gone.
  if (impl_.slots_that_fit(size_) < header_.slot_count) {
    data_problem(0, "is shorter than the " + std::to_string(header_.slot_count) +
                        " record slots its header counts (records lost)");
    short_ = true;
    if (!start_) start_ = err::kInvalidDataFile;
  }
  return err::kOk;
}

// Sorts each readable slot into live_ or free_ in one pass, then compares the totals with the
// header and follows the free list. check_key() and order_records() rely on live_ and records_, so
// this must run before them.
void FileCheck::check_slots() {
  // Taking the smaller count keeps the loop within the file when it is short. The vectors have one
  // place more because slots are numbered from 1, and 0 ends the free list.
  const Position count = std::min(header_.slot_count, impl_.slots_that_fit(size_));
  live_.assign(std::size_t{count} + 1, false);
  free_.assign(std::size_t{count} + 1, false);
  std::vector<bool>& free_slot = free_;
  std::vector<std::uint32_t> next_free(std::size_t{count} + 1, 0);
  std::uint32_t live = 0, free = 0;
  for (Position slot = 1; slot <= count; ++slot) {
    // A touched slot is counted neither as live, free nor damaged, and its places in live_ and
    // free_ stay false.
    if (touched(slot)) continue;
    const std::uint8_t* raw = slot_bytes(slot);
    if (!raw) {
      data_problem(slot, "cannot be read (" + std::string(error_text_for(read_error_)) + ")");
      ++damaged_;
      continue;
    }
    // Tested before decoding, so that a slot of zeros is told as never written instead of as a
    // checksum mismatch.
    if (all_zero(raw, impl_.slot_size_)) {
      data_problem(slot, "was never written (records lost)");
      ++damaged_;
      continue;
    }
    bool is_live = false;
    if (impl_.decode_slot(slot, raw, is_live, nullptr, &next_free[slot]) != err::kOk) {
      data_problem(slot, "is damaged (checksum does not match)");
      ++damaged_;
      continue;
    }
    if (is_live) {
      live_[slot] = true;
      ++live;
    } else {
      free_slot[slot] = true;
      ++free;
    }
  }
  records_ = live;
  // A start after a crash writes the log in and recovers the file, and
  // stops at a slot that lost its record.
  if (damaged_ && !as_it_stands() && !start_) start_ = err::kInvalidDataFile;
  // A damaged slot is in neither total and may break the chain of free slots, so comparing them
  // would report the same damage again.
  if (!as_it_stands() || damaged_ || short_) return;  // the counts cannot agree then
  if (live != header_.live)
    data_problem(0, "its header counts " + std::to_string(header_.live) +
                        " records where the slots hold " + std::to_string(live));
  std::vector<bool> chained(std::size_t{count} + 1, false);
  std::uint32_t chain = 0;
  // Each slot met is marked, which ends a looping list: with 5, 3, 5 the third step finds 5
  // already chained. The range test comes first because s, taken from the file, indexes both
  // vectors.
  for (Position s = header_.free_head; s != 0; s = next_free[s]) {
    if (s > count || !free_slot[s] || chained[s]) {
      data_problem(s, "is on the list of free slots but is not a free slot (or is listed "
                      "twice)");
      return;
    }
    chained[s] = true;
    ++chain;
  }
  // Each chained slot is a free one counted once, so chain cannot exceed free and the subtraction
  // cannot wrap. With 4 free slots and 3 chained, 1 is reported missing.
  if (chain != free)
    data_problem(0, std::to_string(free - chain) +
                        " free slots are missing from the list of free slots");
}

// Checks one key in stages, each needing the one before: the header, the pages of the tree, the
// free pages, then the entries against ones made afresh from the live records. A header fault ends
// the check, since the page numbers and sizes used later come from it.
void FileCheck::check_key(int k, std::uint64_t& entries_read) {
  const schema::KeyDef& kd = def_.keys[k];
  const std::string name = std::string(def_.name) + "." + schema::key_suffix(kd) + ".KEY";
  const std::string path = impl_.key_path(k, ".KEY");
  auto problem = [&](Position record, std::string what) {
    problems_.push_back({name, record, std::move(what)});
  };
  if (!env().exists(path)) {
    problem(0, "is missing; the next start rebuilds it from the records");
    return;
  }
  std::unique_ptr<EnvFile> file;
  std::vector<std::uint8_t> b;
  int rc = env().open(path, Env::Mode::kReadOnly, file);
  if (rc == err::kNotAFile) {
    problem(0, "is not a file (a folder, FIFO or device); the next start rebuilds it");
    return;
  }
  if (rc == err::kOk) rc = read_whole(*file, b);
  if (rc) {
    problems_.push_back(
        {name, 0, "cannot be read (" + std::string(error_text_for(rc)) + ")", true});
    return;
  }
  const std::uint32_t kb = static_cast<std::uint32_t>(schema::key_bytes(def_, kd));
  // An entry is the normalised key bytes followed by the record number at offset kb. The number is
  // stored high byte first, so comparing bytes puts equal keys in record number order.
  const std::uint32_t e = kb + kEntrySlotSize;
  // The size is tested first so that the header fields read here and below lie inside the buffer.
  // The checksum covers the page after its own field.
  if (b.size() < kPageSize ||
      get32(b.data() + key_header::kChecksum) !=
          crc32c(b.data() + kChecksumSize, kPageSize - kChecksumSize) ||
      std::memcmp(b.data() + key_header::kMagic, kKeyMagic, kMagicSize) != 0) {
    problem(0, "has a damaged header (INVALID KEY FILE); the next start rebuilds it");
    return;
  }
  const std::uint8_t* h = b.data();
  if (get32(h + key_header::kEntryLength) != e ||
      get32(h + key_header::kSignature) != schema::key_signature(def_, kd)) {
    problem(0, "was written for another key declaration (INVALID KEY FILE)");
    return;
  }
  if (get64(h + key_header::kFileId) != header_.file_id) {
    problem(0, "belongs to another data file; the next start rebuilds it");
    return;
  }
  // Generation 0 is tested before the general mismatch below, which would otherwise report a
  // marked key as merely out of date.
  if (get64(h + key_header::kGeneration) == 0) {
    problem(0, "was marked out of date when damage was met in it; the next start rebuilds it");
    return;
  }
  if (get64(h + key_header::kGeneration) != header_.generation ||
      get32(h + key_header::kEntryCount) != header_.live) {
    problems_.push_back({name, 0, "is out of date; the next start rebuilds it", false, true});
    return;
  }
  const std::uint32_t root = get32(h + key_header::kRoot);
  const std::uint32_t height = get32(h + key_header::kHeight);
  const std::uint32_t pages = get32(h + key_header::kPageCount);
  const std::uint32_t free_head = get32(h + key_header::kFreeHead);
  const std::uint32_t count = get32(h + key_header::kEntryCount);
  // Everything the walk takes from the header is bounded here. 5 pages must be exactly 20480
  // bytes, multiplied in 64 bits so that a large count cannot wrap. Root 0 goes with height 0, an
  // empty tree, and the limit on height bounds how deep walk() recurses.
  if (pages == 0 || b.size() != std::uint64_t{pages} * kPageSize || root >= pages ||
      free_head >= pages || (root == 0) != (height == 0) || height > 32) {
    problem(0, "has a header that does not fit the file (INVALID KEY FILE)");
    return;
  }

  Tree t{.bytes = b.data(), .pages = pages, .e = e,
         .leaf_capacity = (kPageSize - kPageHeader) / e,
         .interior_capacity = (kPageSize - kPageHeader) / (e + kChildSize),
         .seen = std::vector<bool>(pages, false), .entries = {}};
  if (root) walk(t, root, height, nullptr, nullptr, problem);
  // walk() checks the links between neighbouring leaves as it reaches the later one, so the
  // forward link of the last leaf is left to be tested here.
  if (t.sound && t.last_leaf && next_of(t.page(t.last_leaf)) != 0) {
    problem(0, "page " + std::to_string(t.last_leaf) + ": the last leaf links to another");
    t.sound = false;
  }
  // The free pages: a chain of sound pages of the free kind.
  std::uint32_t free_pages = 0;
  // seen is shared with the tree walk, so one test catches both a free page that the tree also
  // uses and a free list that loops. The range test must come before seen and the page are read.
  for (std::uint32_t p = free_head; p != 0 && t.sound;) {
    if (p >= pages || t.seen[p] || !page_sound(t, p) || t.page(p)[8] != kPageFree) {
      problem(0, "page " + std::to_string(p) + ": not a sound free page, yet on the free list");
      t.sound = false;
      break;
    }
    t.seen[p] = true;
    ++free_pages;
    p = next_of(t.page(p));
  }
  const std::uint32_t entries = static_cast<std::uint32_t>(t.entries.size() / e);
  entries_read += entries;
  // A walk that stopped early has gathered only part of the entries, and comparing those would
  // report sound records as missing. The entries gathered so far are still counted in
  // entries_read.
  if (!t.sound) return;
  std::uint32_t in_tree = 0;
  // Page 0 is the header and is not counted. With 10 pages, 9 should have been seen; if 7 were, 2
  // are reported as belonging nowhere.
  for (std::uint32_t p = 1; p < pages; ++p) in_tree += t.seen[p] ? 1 : 0;
  if (in_tree != pages - 1)
    problem(0, std::to_string(pages - 1 - in_tree) +
                   " pages belong neither to the tree nor to the free pages");
  if (entries != count)
    problem(0, "its header counts " + std::to_string(count) + " entries where the pages hold " +
                   std::to_string(entries));

  // Every entry against its record, every record against its entry.
  std::vector<std::uint8_t> expected;
  expected.reserve(std::size_t{records_} * e);
  // Builds the entries the key should hold, in the stored form, from the live records. A slot that
  // cannot be read now is passed over here.
  for (Position s = 1; s < live_.size(); ++s) {
    const std::uint8_t* raw = live_[s] ? slot_bytes(s) : nullptr;
    if (!raw) continue;
    const std::size_t at = expected.size();
    expected.resize(at + e);
    schema::normalise(def_, kd, raw + kSlotOverhead, expected.data() + at);
    put32be(expected.data() + at + kb, s);
  }
  sort_entries(expected, e);
  std::vector<Position> unexpected, missing;
  std::size_t i = 0, j = 0;
  const std::size_t n = t.entries.size(), m = expected.size();
  // Merges the two sorted lists; when one ends, c is forced so that the rest of the other is
  // taken. If the tree holds B1, D2 and the records give B1, C2, then B1 matches, C2 is missing
  // and D2 unexpected, so record 2 lands in both lists.
  while (i < n || j < m) {
    const int c = i >= n ? 1 : j >= m ? -1
                : compare_entries(t.entries.data() + i, expected.data() + j, e);
    if (c == 0) {
      i += e;
      j += e;
    } else if (c < 0) {
      const Position s = get32be(t.entries.data() + i + kb);
      // An entry naming a damaged slot is told by the data file's line.
      if (!unknown(s)) unexpected.push_back(s);
      i += e;
    } else {
      missing.push_back(get32be(expected.data() + j + kb));
      j += e;
    }
  }
  std::sort(unexpected.begin(), unexpected.end());
  std::sort(missing.begin(), missing.end());
  // A record in both lists has one wrong entry, told once here and skipped in the loop over
  // missing below. If it is only unexpected, the slot is either live with an extra entry or holds
  // no record.
  for (Position s : unexpected) {
    if (std::binary_search(missing.begin(), missing.end(), s))
      problem(s, "its entry in this key does not match the record");
    else if (s < live_.size() && live_[s])
      problem(s, "has a second entry in this key, which does not match the record");
    else
      problem(s, "is named by an entry of this key but holds no record");
  }
  for (Position s : missing)
    if (!std::binary_search(unexpected.begin(), unexpected.end(), s))
      problem(s, "is missing from this key");
  // The walk has proved the entries ascending, so equal keys are neighbours. Only the kb key bytes
  // are compared, leaving out the record number; three records sharing a value give two problems,
  // each naming the later entry.
  if (kd.unique)
    for (std::size_t at = e; at < n; at += e)
      if (std::memcmp(t.entries.data() + at - e, t.entries.data() + at, kb) == 0)
        problem(get32be(t.entries.data() + at + kb),
                "repeats the value of another record in this unique key");
}

// Puts the live record numbers in order_, sorted by the first key, for visit_records() to follow.
// It then empties live_, free_ and the run buffer, so check_key() must not run after it: no record
// would seem live.
void FileCheck::order_records() {
  const schema::KeyDef& kd = def_.keys[0];
  const std::uint32_t kb = static_cast<std::uint32_t>(schema::key_bytes(def_, kd));
  const std::uint32_t e = kb + 4;
  std::vector<std::uint8_t> entries;
  entries.reserve(std::size_t{records_} * e);
  for (Position s = 1; s < live_.size(); ++s) {
    const std::uint8_t* raw = live_[s] ? slot_bytes(s) : nullptr;
    if (!raw) continue;
    const std::size_t at = entries.size();
    entries.resize(at + e);
    schema::normalise(def_, kd, raw + kSlotOverhead, entries.data() + at);
    put32be(entries.data() + at + kb, s);
  }
  const std::vector<std::uint64_t> index = sorted_index(entries, e);
  order_.resize(index.size());
  // The low 32 bits of an index element are the entry's place in entries; the record number is
  // then read from behind its key bytes.
  for (std::size_t i = 0; i < index.size(); ++i)
    order_[i] = get32be(entries.data() + (index[i] & 0xFFFFFFFF) * e + kb);
  // Only the order is needed from here on.
  std::vector<std::uint8_t>().swap(run_);
  // With the buffer gone, a nonzero count would let slot_bytes() point into an empty vector.
  run_pages_ = 0;
  std::vector<bool>().swap(live_);
  std::vector<bool>().swap(free_);
}

// Reads each record singly, since key order can jump about the file. One buffer serves them all,
// so visit must not keep the pointer past its call. A nonzero result from visit ends the loop and
// is returned with why untouched.
int FileCheck::visit_records(const std::function<int(const std::uint8_t*)>& visit,
                             std::string& why) {
  std::vector<std::uint8_t> slot(impl_.slot_size_);
  for (Position s : order_) {
    std::size_t got = 0;
    int rc = data_.read(impl_.slot_offset(s), slot.data(), slot.size(), got);
    // A read that ends early without an error would leave bytes of the previous record in the
    // buffer, so it counts as a fault.
    if (rc == err::kOk && got < slot.size()) rc = err::kReadFault;
    if (rc) {
      why = describe({def_.data_file, s, "cannot be read (" + std::string(error_text_for(rc)) +
                                             ")"});
      return rc;
    }
    if (int stop = visit(slot.data() + kSlotOverhead)) return stop;
  }
  return err::kOk;
}

// The page number is compared as well, because a page written whole at the wrong place would still
// pass its checksum.
bool FileCheck::page_sound(const Tree& t, std::uint32_t p) {
  const std::uint8_t* q = t.page(p);
  return get32(q + tree_page::kChecksum) == crc32c(q + kChecksumSize, kPageSize - kChecksumSize) &&
         get32(q + tree_page::kPageNumber) == p;
}

// Goes depth first and from left to right, appending leaf entries to t.entries in order. Entries
// below p must be at least lo and below hi; null means no bound. The first fault clears t.sound,
// which ends the walk at every level.
template <class Report>
void FileCheck::walk(Tree& t, std::uint32_t p, std::uint32_t level, const std::uint8_t* lo,
                     const std::uint8_t* hi, Report& problem) {
  if (!t.sound) return;
  auto fail = [&](const std::string& what) {
    problem(0, "page " + std::to_string(p) + ": " + what);
    t.sound = false;
  };
  if (p == 0 || p >= t.pages) return fail("a page past the end of the file is named");
  // Marking the page before going down stops a page that names itself or one above it from
  // recursing again.
  if (t.seen[p]) return fail("reached twice in the tree");
  t.seen[p] = true;
  if (!page_sound(t, p)) return fail("damaged (checksum does not match)");
  const std::uint8_t* q = t.page(p);
  const std::uint32_t n = get16(q + tree_page::kCount);
  const std::uint8_t kind = q[tree_page::kKind];
  // level falls by one with each step down, so a leaf is accepted only at the depth the header's
  // height gives.
  if (level == 1) {
    if (kind != kPageLeaf) return fail("not a leaf, where the tree needs one");
    if (n > t.leaf_capacity) return fail("holds more entries than a page can");
    // For the first leaf last_leaf is 0, so its back link must be 0 too. Later leaves are checked
    // in both directions against the one before.
    if (get32(q + tree_page::kPrevious) != t.last_leaf) return fail("links back to another leaf");
    if (t.last_leaf && next_of(t.page(t.last_leaf)) != p)
      return fail("the leaf before it links to another");
    t.last_leaf = p;
    for (std::uint32_t i = 0; i < n; ++i) {
      const std::uint8_t* entry = q + tree_page::kEntries + std::size_t{i} * t.e;
      const std::size_t have = t.entries.size();
      // The previous entry may come from the leaf before, so order is kept across pages as well.
      // Equal entries fail too, as the tree holds none twice.
      if ((have && compare_entries(t.entries.data() + have - t.e, entry, t.e) >= 0) ||
          (lo && compare_entries(entry, lo, t.e) < 0) ||
          (hi && compare_entries(entry, hi, t.e) >= 0))
        return fail("entries out of order");
      t.entries.insert(t.entries.end(), entry, entry + t.e);
    }
    return;
  }
  if (kind != kPageInterior) return fail("not an inner page, where the tree needs one");
  if (n == 0 || n > t.interior_capacity) return fail("holds no entries or more than it can");
  const std::size_t cell = t.e + kChildSize;
  // A cell is a child page number followed by an entry that bounds it from below. The entry of
  // cell 0 is not used; lo stands in for it. With three cells whose later entries are S and T, the
  // children cover lo to S, S to T, and T to hi, each without its upper end.
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t* c = q + tree_page::kEntries + i * cell;
    const std::uint8_t* child_lo = i == 0 ? lo : c + kChildSize;
    const std::uint8_t* child_hi = i + 1 < n ? c + cell + kChildSize : hi;
    walk(t, get32(c), level - 1, child_lo, child_hi, problem);
    if (!t.sound) return;
  }
}

// Sorts 8-byte numbers instead of moving whole entries. Entry 2 starting with bytes 00 00 00 05
// becomes 0x0000000500000002. Entries must be at least four bytes long and their count must fit in
// 32 bits, or the two halves would mix.
std::vector<std::uint64_t> FileCheck::sorted_index(const std::vector<std::uint8_t>& bytes,
                                                   std::uint32_t e) {
  const std::size_t n = bytes.size() / e;
  std::vector<std::uint64_t> keyed(n);  // first four bytes, then the index
  for (std::size_t i = 0; i < n; ++i)
    keyed[i] = std::uint64_t{big32(bytes.data() + i * e)} << 32 | i;
  // Different leading bytes settle the order without touching the entries; equal ones need the
  // full comparison, since the low half is just a position.
  std::sort(keyed.begin(), keyed.end(), [&](std::uint64_t a, std::uint64_t b) {
    if ((a >> 32) != (b >> 32)) return a < b;
    return compare_entries(bytes.data() + (a & 0xFFFFFFFF) * e,
                           bytes.data() + (b & 0xFFFFFFFF) * e, e) < 0;
  });
  return keyed;
}

// Copies into a second buffer of the same size, because moving entries in place would overwrite
// some not yet copied.
void FileCheck::sort_entries(std::vector<std::uint8_t>& bytes, std::uint32_t e) {
  const std::vector<std::uint64_t> index = sorted_index(bytes, e);
  std::vector<std::uint8_t> sorted(bytes.size());
  for (std::size_t i = 0; i < index.size(); ++i)
    std::memcpy(sorted.data() + i * e, bytes.data() + (index[i] & 0xFFFFFFFF) * e, e);
  bytes.swap(sorted);
}

// Returns a pointer into a buffered run of pages, reading a new run when the slot lies outside it.
// The pointer holds only until the next call, which may refill the buffer. Null means failure,
// with the reason in read_error_.
const std::uint8_t* FileCheck::slot_bytes(Position slot) {
  const std::uint32_t page = impl_.page_of(slot);
  if (page < run_first_ || page >= run_first_ + run_pages_) {
    run_.resize(std::size_t{kRunPages} * kPageSize);
    std::size_t got = 0;
    // Cleared before the read, so that a failed one leaves no run that a later call could take for
    // loaded.
    run_pages_ = 0;
    read_error_ = data_.read(std::uint64_t{page} * kPageSize, run_.data(), run_.size(), got);
    if (read_error_) return nullptr;
    run_first_ = page;
    // Rounded up to count a partly read last page: 10000 bytes make 3 pages. The test against
    // size_ below then turns away a slot running past the end of the file inside such a page.
    run_pages_ = static_cast<std::uint32_t>((got + kPageSize - 1) / kPageSize);
  }
  const std::size_t at = std::size_t{page - run_first_} * kPageSize +
                         std::size_t{impl_.index_in_page(slot)} * impl_.slot_size_;
  if (at + impl_.slot_size_ > run_pages_ * std::size_t{kPageSize} ||
      impl_.slot_offset(slot) + impl_.slot_size_ > size_) {
    read_error_ = err::kReadFault;  // the file was cut short since its size was taken
    return nullptr;
  }
  return run_.data() + at;
}

}  // namespace store
