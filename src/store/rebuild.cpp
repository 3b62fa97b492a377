// Rebuilding every key of a file from its records alone: one scan of the
// slots, entries sorted in bounded memory (sorted runs spilled to a file when
// they do not fit, then merged), and each key file loaded bottom-up.
#include <algorithm>
#include <cstring>
#include <queue>

#include "store/file_impl.h"
#include "store/format.h"

namespace store {

using namespace format;

namespace {

template <std::size_t S>
struct Cell {
  std::uint8_t b[S];
};

template <std::size_t S>
void sort_cells(std::uint8_t* data, std::size_t n) {
  auto* p = reinterpret_cast<Cell<S>*>(data);
  std::sort(p, p + n, [](const Cell<S>& a, const Cell<S>& b) {
    for (std::size_t i = 0; i < S; i += 8) {
      std::uint64_t x = big64(a.b + i), y = big64(b.b + i);
      if (x != y) return x < y;
    }
    return false;
  });
}

// Entries are padded with zeros to a multiple of 8 bytes, so that sorting
// moves and compares whole words; the padding never decides an order.
void sort_entries(std::uint8_t* data, std::size_t n, std::size_t stride) {
  switch (stride) {
    case 8: return sort_cells<8>(data, n);
    case 16: return sort_cells<16>(data, n);
    case 24: return sort_cells<24>(data, n);
    case 32: return sort_cells<32>(data, n);
    case 40: return sort_cells<40>(data, n);
    default: return sort_cells<48>(data, n);
  }
}

struct KeySort {
  std::uint32_t entry_length = 0;
  std::size_t stride = 0;
  std::vector<std::uint8_t> buffer;
  std::size_t count = 0;
  std::size_t capacity = 0;
  std::unique_ptr<EnvFile> runs;
  std::string runs_path;
  std::uint64_t runs_end = 0;
  std::vector<std::pair<std::uint64_t, std::size_t>> run_list;  // offset, entries
  std::uint64_t total = 0;
};

[[nodiscard]] int spill(Env& env, KeySort& ks) {
  sort_entries(ks.buffer.data(), ks.count, ks.stride);
  if (!ks.runs)
    if (int rc = env.open(ks.runs_path, Env::Mode::kCreate, ks.runs)) return rc;
  std::size_t bytes = ks.count * ks.stride;
  if (int rc = ks.runs->write(ks.runs_end, ks.buffer.data(), bytes)) return rc;
  ks.run_list.emplace_back(ks.runs_end, ks.count);
  ks.runs_end += bytes;
  ks.count = 0;
  return err::kOk;
}

// One sorted run read back a piece at a time.
struct RunReader {
  EnvFile* file = nullptr;
  std::size_t stride = 0;
  std::uint64_t next_offset = 0;
  std::size_t left_in_file = 0;
  std::vector<std::uint8_t> piece;
  std::size_t at = 0, in_piece = 0;

  [[nodiscard]] int fill() {
    std::size_t n = std::min(left_in_file, piece.size() / stride);
    std::size_t got = 0;
    if (int rc = file->read(next_offset, piece.data(), n * stride, got)) return rc;
    if (got != n * stride) return err::kReadFault;
    next_offset += n * stride;
    left_in_file -= n;
    at = 0;
    in_piece = n;
    return err::kOk;
  }
  bool done() const { return at == in_piece && left_in_file == 0; }
  const std::uint8_t* current() const { return piece.data() + at * stride; }
  [[nodiscard]] int advance() {
    ++at;
    if (at == in_piece && left_in_file) return fill();
    return err::kOk;
  }
};

[[nodiscard]] int load_key(Env& env, KeySort& ks, KeyBuilder& builder) {
  if (ks.run_list.empty()) {
    sort_entries(ks.buffer.data(), ks.count, ks.stride);
    for (std::size_t i = 0; i < ks.count; ++i)
      if (int rc = builder.add(ks.buffer.data() + i * ks.stride)) return rc;
    return err::kOk;
  }
  if (ks.count)
    if (int rc = spill(env, ks)) return rc;
  ks.buffer.clear();
  ks.buffer.shrink_to_fit();
  std::vector<RunReader> readers(ks.run_list.size());
  const std::size_t piece = std::max<std::size_t>(ks.stride, (256u << 10) / ks.stride * ks.stride);
  for (std::size_t r = 0; r < readers.size(); ++r) {
    RunReader& rd = readers[r];
    rd.file = ks.runs.get();
    rd.stride = ks.stride;
    rd.next_offset = ks.run_list[r].first;
    rd.left_in_file = ks.run_list[r].second;
    rd.piece.resize(piece);
    if (int rc = rd.fill()) return rc;
  }
  const std::uint32_t e = ks.entry_length;
  auto later = [&](std::size_t a, std::size_t b) {
    return compare_entries(readers[a].current(), readers[b].current(), e) > 0;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heap(later);
  for (std::size_t r = 0; r < readers.size(); ++r)
    if (!readers[r].done()) heap.push(r);
  while (!heap.empty()) {
    std::size_t r = heap.top();
    heap.pop();
    if (int rc = builder.add(readers[r].current())) return rc;
    if (int rc = readers[r].advance()) return rc;
    if (!readers[r].done()) heap.push(r);
  }
  return err::kOk;
}

}  // namespace

int FileImpl::rebuild_keys() {
  Env& env = store::env();
  const int keys = def_.key_count;
  std::vector<KeySort> sorts(static_cast<std::size_t>(keys));
  for (int k = 0; k < keys; ++k) {
    KeySort& ks = sorts[k];
    ks.entry_length = static_cast<std::uint32_t>(schema::key_bytes(def_, def_.keys[k]) + 4);
    ks.stride = (ks.entry_length + 7) / 8 * 8;
    std::size_t want = std::max<std::size_t>(1, header_.live);
    ks.capacity = std::max<std::size_t>(64, tuning().rebuild_memory / keys / ks.stride);
    ks.capacity = std::min(ks.capacity, want);
    ks.buffer.assign(ks.capacity * ks.stride, 0);
    ks.runs_path = key_path(k, ".RUN");
  }

  std::uint32_t live = 0;
  const std::size_t bound = tuning().rebuild_memory / keys;
  int rc = each_slot(header_.slot_count, [&](Position slot, const std::uint8_t* s) {
    bool is_live = false;
    if (int rc = decode_slot(slot, s, is_live, nullptr, nullptr)) return rc;
    if (!is_live) return err::kOk;
    ++live;
    for (int k = 0; k < keys; ++k) {
      KeySort& ks = sorts[k];
      if (ks.count == ks.capacity) {
        if (ks.capacity < bound / ks.stride) {
          ks.capacity = std::min(ks.capacity * 2, bound / ks.stride);
          ks.buffer.resize(ks.capacity * ks.stride, 0);
        } else if (int rc = spill(env, ks)) {
          return rc;
        }
      }
      std::uint8_t* at = ks.buffer.data() + ks.count * ks.stride;
      make_entry(k, s + kSlotOverhead, slot, at);
      std::memset(at + ks.entry_length, 0, ks.stride - ks.entry_length);
      ++ks.count;
    }
    return err::kOk;
  });
  if (rc == err::kOk && live != header_.live) rc = err::kInvalidDataFile;

  // Durable, each key is written under a temporary name, synced and renamed
  // over the old one, so that a power loss leaves the old key or the new one
  // whole. Without durable writes the key file is written over where it is
  // (replacing a file costs the system far more), out of date until its
  // header is written last.
  const bool durable_run = durable();
  for (int k = 0; rc == err::kOk && k < keys; ++k) {
    KeyBuilder builder;
    rc = builder.start(env, key_path(k, durable_run ? ".NEW" : ".KEY"), sorts[k].entry_length,
                       schema::key_signature(def_, def_.keys[k]), header_.file_id,
                       header_.generation, !durable_run);
    if (rc == err::kOk) rc = load_key(env, sorts[k], builder);
    if (rc == err::kOk) rc = builder.finish(durable_run);
    if (rc == err::kOk && durable_run) rc = env.rename(key_path(k, ".NEW"), key_path(k, ".KEY"));
    sorts[k].buffer = std::vector<std::uint8_t>();
    sorts[k].runs.reset();
    // The temporary files are removed best effort: one left behind holds
    // no data the files need, and the next rebuild creates it afresh.
    if (!sorts[k].run_list.empty()) (void)env.remove(sorts[k].runs_path);
  }
  for (int k = 0; k < keys; ++k) {
    sorts[k].runs.reset();
    if (!sorts[k].run_list.empty()) (void)env.remove(sorts[k].runs_path);
    if (rc && durable_run) (void)env.remove(key_path(k, ".NEW"));
  }
  if (rc == err::kOk && durable_run) rc = env.sync_dir(directory());
  return rc;
}

}  // namespace store
