// Files in memory, and the fault-injecting variant that simulates failing
// writes and syncs and power loss.
#include "support/memory_env.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <random>

#include "store/errors.h"

namespace store {

// Replaying pending in order over durable gives data; every change must keep this true, because
// crash() rebuilds files from it. Names and open files share the inode, so it outlives the removal
// of its name.
struct MemoryEnv::Inode {
  // Four bytes written at 8 are kept as {false, 8, bytes}, a cut to 4 bytes as {true, 4, {}}.
  struct Pending {
    bool truncate;
    std::uint64_t offset;  // write offset, or the new size
    std::vector<std::uint8_t> bytes;
  };
  std::vector<std::uint8_t> data;     // what reads see
  std::vector<std::uint8_t> durable;  // what survives a power loss
  std::vector<Pending> pending;       // changes since the last sync, in order
  // The open file holding the lock, used only as an address to compare.
  const void* lock_holder = nullptr;
};

// The mutex guards everything here and in the inodes. Creating, renaming and removing change names
// alone; sync_dir carries the changes over to durable_names.
struct MemoryEnv::State {
  std::mutex mutex;
  MemoryEnv* owner = nullptr;  // null once the Env is gone
  std::map<std::string, std::shared_ptr<Inode>> names;          // current entries
  std::map<std::string, std::shared_ptr<Inode>> durable_names;  // entries as last synced
  std::uint64_t epoch = 0;  // files opened before a crash carry an older one
};

namespace {

// "db/a.dat" gives "db" and "a.dat" gives an empty string. sync_dir compares this exactly, so it
// takes in files directly in the folder, not those in folders below it.
std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Grows the file with zeros up to the write: 2 bytes at offset 5 of a 3-byte file make 7 bytes,
// with bytes 3 and 4 zero.
void apply_write(std::vector<std::uint8_t>& v, std::uint64_t offset, const std::uint8_t* p,
                 std::size_t n) {
  if (v.size() < offset + n) v.resize(offset + n, 0);
  std::memcpy(v.data() + offset, p, n);
}

}  // namespace

class MemoryFile : public EnvFile {
 public:
  // Runs while open() holds the mutex, so it must not lock it. The epoch noted here ties the file
  // to the time before the next crash.
  MemoryFile(std::shared_ptr<MemoryEnv::State> state, std::shared_ptr<MemoryEnv::Inode> inode,
             bool read_only)
      : state_(std::move(state)), inode_(std::move(inode)), epoch_(state_->epoch),
        read_only_(read_only) {}

  ~MemoryFile() override {
    std::lock_guard<std::mutex> g(state_->mutex);
    // A file that failed to get the lock must not release another's when it closes.
    if (inode_->lock_holder == this) inode_->lock_holder = nullptr;
  }

  [[nodiscard]] int read(std::uint64_t offset, void* data, std::size_t n,
                         std::size_t& got) override {
    std::lock_guard<std::mutex> g(state_->mutex);
    got = 0;
    if (!alive()) return err::kReadFault;
    const auto& d = inode_->data;
    // Reading at or past the end is a success with got 0. Near the end the read is short: 4 bytes
    // asked at offset 8 of a 10-byte file give 2.
    if (offset >= d.size()) return err::kOk;
    got = std::min<std::size_t>(n, d.size() - offset);
    std::memcpy(data, d.data() + offset, got);
    return err::kOk;
  }

  [[nodiscard]] int write(std::uint64_t offset, const void* data, std::size_t n) override {
    std::lock_guard<std::mutex> g(state_->mutex);
    if (!alive()) return err::kWriteFault;
    if (read_only_) return err::kAccessDenied;
    // The hook comes after the checks and before any change, so refused writes are not counted and
    // a failed one leaves the file as it was. It is called with the mutex held and must not lock
    // it.
    if (int rc = state_->owner->before_write()) return rc;
    const auto* p = static_cast<const std::uint8_t*>(data);
    apply_write(inode_->data, offset, p, n);
    // The bytes are copied because the caller may reuse its buffer before the crash that replays
    // them.
    inode_->pending.push_back({false, offset, std::vector<std::uint8_t>(p, p + n)});
    return err::kOk;
  }

  [[nodiscard]] int sync() override {
    std::lock_guard<std::mutex> g(state_->mutex);
    if (!alive()) return err::kWriteFault;
    if (int rc = state_->owner->before_sync()) return rc;
    // This makes the contents durable, not the name: a new file is still lost in a power loss
    // until sync_dir has run for its folder.
    inode_->durable = inode_->data;
    inode_->pending.clear();
    return err::kOk;
  }

  [[nodiscard]] int truncate(std::uint64_t size) override {
    std::lock_guard<std::mutex> g(state_->mutex);
    if (!alive()) return err::kWriteFault;
    if (read_only_) return err::kAccessDenied;
    // Counts as a write for the fault rules, so "the nth write" includes changes of size.
    if (int rc = state_->owner->before_write()) return rc;
    inode_->data.resize(size, 0);
    inode_->pending.push_back({true, size, {}});
    return err::kOk;
  }

  [[nodiscard]] int size(std::uint64_t& size) override {
    std::lock_guard<std::mutex> g(state_->mutex);
    if (!alive()) return err::kReadFault;
    size = inode_->data.size();
    return err::kOk;
  }

  [[nodiscard]] int lock() override {
    std::lock_guard<std::mutex> g(state_->mutex);
    if (!alive()) return err::kWriteFault;
    // The same open file may lock again; a second one on the same inode is refused. The lock ends
    // when its file is closed or at a crash.
    if (inode_->lock_holder && inode_->lock_holder != this) return err::kFileLocked;
    inode_->lock_holder = this;
    return err::kOk;
  }

 private:
  // Call with the mutex held. The owner test also guards the calls to the owner's hooks that
  // follow it.
  bool alive() const { return state_->owner != nullptr && epoch_ == state_->epoch; }

  std::shared_ptr<MemoryEnv::State> state_;
  std::shared_ptr<MemoryEnv::Inode> inode_;
  std::uint64_t epoch_;
  bool read_only_;
};

MemoryEnv::MemoryEnv() : state_(std::make_shared<State>()) { state_->owner = this; }

MemoryEnv::~MemoryEnv() {
  std::lock_guard<std::mutex> g(state_->mutex);
  // Open files keep the State through their shared pointer; with the owner gone their operations
  // fail instead of calling into a destroyed Env.
  state_->owner = nullptr;
}

// A missing name is an error for kExisting and kReadOnly and is created otherwise; a present one
// is refused by kCreateNew and emptied by the remaining mode.
int MemoryEnv::open(const std::string& path, Mode mode, std::unique_ptr<EnvFile>& file) {
  std::lock_guard<std::mutex> g(state_->mutex);
  auto it = state_->names.find(path);
  if (mode == Mode::kExisting || mode == Mode::kReadOnly) {
    if (it == state_->names.end()) return err::kFileNotFound;
  } else if (mode == Mode::kCreateNew && it != state_->names.end()) {
    return err::kSharingViolation;
  } else if (it == state_->names.end()) {
    it = state_->names.emplace(path, std::make_shared<Inode>()).first;
  } else {
    if (int rc = before_write()) return rc;
    // The inode stays the same, so other open files see the emptied file too. The durable bytes
    // stay until a sync, and a power loss can bring them back.
    it->second->data.clear();
    it->second->pending.push_back({true, 0, {}});
  }
  file = std::make_unique<MemoryFile>(state_, it->second, mode == Mode::kReadOnly);
  return err::kOk;
}

bool MemoryEnv::exists(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mutex);
  return state_->names.count(path) != 0;
}

// Removing a missing name succeeds. Files already open go on working on the inode.
int MemoryEnv::remove(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mutex);
  state_->names.erase(path);
  return err::kOk;
}

int MemoryEnv::rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> g(state_->mutex);
  auto it = state_->names.find(from);
  if (it == state_->names.end()) return err::kFileNotFound;
  auto inode = it->second;
  // Erasing before assigning matters when both names are equal: the other way round the file would
  // vanish. An existing target is replaced.
  state_->names.erase(it);
  state_->names[to] = inode;
  return err::kOk;
}

int MemoryEnv::sync_dir(const std::string& dir) {
  std::lock_guard<std::mutex> g(state_->mutex);
  if (int rc = before_sync()) return rc;
  auto& durable = state_->durable_names;
  // First the entries whose names are gone, then the current ones, so a synced rename drops the
  // old name and adds the new one together.
  for (auto it = durable.begin(); it != durable.end();) {
    if (folder_of(it->first) == dir && !state_->names.count(it->first))
      it = durable.erase(it);
    else
      ++it;
  }
  for (auto& [name, inode] : state_->names)
    if (folder_of(name) == dir) durable[name] = inode;
  return err::kOk;
}

std::vector<std::uint8_t> MemoryEnv::contents(const std::string& path) {
  std::lock_guard<std::mutex> g(state_->mutex);
  auto it = state_->names.find(path);
  return it == state_->names.end() ? std::vector<std::uint8_t>() : it->second->data;
}

void MemoryEnv::set_contents(const std::string& path, std::vector<std::uint8_t> bytes) {
  std::lock_guard<std::mutex> g(state_->mutex);
  auto& inode = state_->names[path];
  if (!inode) inode = std::make_shared<Inode>();
  // Goes past the fault hooks and counts as synced, so the bytes survive a crash; a newly made
  // name still needs sync_dir.
  inode->data = bytes;
  inode->durable = std::move(bytes);
  inode->pending.clear();
}

// ---- Fault injection ----

void FaultEnv::fail_write(std::uint64_t nth, int code, bool sticky) {
  std::lock_guard<std::mutex> g(state_->mutex);
  // Replaces the earlier rule and starts counting afresh: with nth 2 the next write succeeds and
  // the one after it fails.
  write_rule_ = Rule{nth, code, sticky, false};
}

void FaultEnv::fail_sync(std::uint64_t nth, int code, bool sticky) {
  std::lock_guard<std::mutex> g(state_->mutex);
  sync_rule_ = Rule{nth, code, sticky, false};
}

void FaultEnv::clear_faults() {
  std::lock_guard<std::mutex> g(state_->mutex);
  write_rule_ = Rule{};
  sync_rule_ = Rule{};
}

int FaultEnv::apply(Rule& rule) {
  // A rule that has fired also has a countdown of 0, so this test must come before the one for
  // "off", or sticky faults would stop after one failure.
  if (rule.fired) return rule.sticky ? rule.code : 0;
  if (rule.countdown == 0) return 0;
  if (--rule.countdown == 0) {
    rule.fired = true;
    return rule.code;
  }
  return 0;
}

int FaultEnv::before_write() {
  // Counted before the rule is applied, so writes made to fail are included.
  ++writes_;
  return apply(write_rule_);
}

int FaultEnv::before_sync() {
  ++syncs_;
  return apply(sync_rule_);
}

void FaultEnv::crash(Crash mode, std::uint64_t seed) {
  std::lock_guard<std::mutex> g(state_->mutex);
  std::mt19937_64 rng(seed);
  // Every inode once reachable: those of the current names and of the synced
  // names. Only the synced names survive.
  std::vector<std::shared_ptr<Inode>> inodes;
  for (auto& [name, inode] : state_->names) inodes.push_back(inode);
  for (auto& [name, inode] : state_->durable_names) inodes.push_back(inode);
  std::sort(inodes.begin(), inodes.end());
  inodes.erase(std::unique(inodes.begin(), inodes.end()), inodes.end());
  for (auto& inode : inodes) {
    // Starts from the last synced bytes and replays the later changes in order, each with its own
    // fate. With kKeepAll all are kept and the result equals data.
    std::vector<std::uint8_t> image = inode->durable;
    for (auto& op : inode->pending) {
      int fate = 0;  // 0 kept, 1 lost, 2 torn
      if (mode == Crash::kDropUnsynced) fate = 1;
      if (mode == Crash::kKeepSome) fate = static_cast<int>(rng() % 3);
      if (fate == 1) continue;
      // A change of size cannot be torn; it is either lost or done in full.
      if (op.truncate) {
        image.resize(op.offset, 0);
        continue;
      }
      std::size_t n = op.bytes.size();
      // A torn write keeps its beginning, from none to all but one of its bytes: 0 to 7 of 8.
      if (fate == 2 && n > 0) n = static_cast<std::size_t>(rng() % n);
      apply_write(image, op.offset, op.bytes.data(), n);
    }
    inode->data = image;
    inode->durable = std::move(image);
    inode->pending.clear();
    inode->lock_holder = nullptr;
  }
  // Unsynced creations, renames and removals are undone, unless only the process died; then the
  // current names become the durable ones.
  if (mode != Crash::kKeepAll) state_->names = state_->durable_names;
  else state_->durable_names = state_->names;
  // Files opened earlier now carry an older epoch and fail; the next open takes the new one.
  ++state_->epoch;
}

}  // namespace store
