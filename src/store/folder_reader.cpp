// The folder reader: every file of the folder locked and checked, or its
// records ordered for the export (see check.h).
#include "store/check.h"

#include <memory>

#include "store/file_check.h"

namespace store {

// Record 0 stands for the file as a whole, so the record part is left out: file "A", record 7,
// what "x" gives "A: record 7: x", and with record 0 just "A: x".
std::string describe(const Problem& p) {
  std::string line = p.file + ": ";
  if (p.record) line += "record " + std::to_string(p.record) + ": ";
  return line + p.what;
}

// `check` is built with a reference to `problems`, so `problems` has to stay declared first: it is
// then constructed before `check` and destroyed after it.
struct FolderReader::Ordered {
  Ordered(const File& file, EnvFile& data) : check(file, data, problems) {}
  std::vector<Problem> problems;  // what the check found, before `check`
  FileCheck check;
};

FolderReader::FolderReader() = default;
FolderReader::~FolderReader() = default;

// All or nothing: a file that is missing or is no file is passed over, but any other failure to
// open or lock ends the call with `refused` naming the file.
int FolderReader::lock_all(const File*& refused) {
  refused = nullptr;
  for (int i = 0; i < kFileCount; ++i) {
    const File& file = *all_files()[i];
    std::unique_ptr<EnvFile> data;
    not_a_file_[i] = false;
    int rc = env().open(file.impl()->data_path(), Env::Mode::kReadOnly, data);
    if (rc == err::kFileNotFound) continue;
    if (rc == err::kNotAFile) {
      not_a_file_[i] = true;
      continue;
    }
    if (rc == err::kOk) rc = data->lock();
    if (rc) {
      // Files opened earlier in the loop are let go too, so a refused call holds none of the
      // folder's files.
      for (auto& d : data_) d.reset();
      refused = &file;
      return rc;
    }
    data_[i] = std::move(data);
  }
  return err::kOk;
}

bool FolderReader::present(const File& file) const { return data_[file.index()] != nullptr; }

// Adds to the caller's list and totals, so one list can gather several files. The code returned is
// about the file's next start, not about whether problems were found.
int FolderReader::check(const File& file, std::vector<Problem>& problems, CheckTotals& totals) {
  // Marks where this file's problems begin: with 3 listed before and 5 after, only entries 3 and 4
  // are examined for `unreadable` and the total grows by 2.
  const std::size_t before = problems.size();
  const std::string name = file.data_file_name();
  int start = err::kOk;
  // Missing, or of no bytes: created at the next start, unless its records
  // were there.
  auto missing = [&](const char* what, const char* why) {
    std::string lost;
    file.impl()->lost_records(lost);
    if (lost.empty()) {
      // Of no bytes, it is one being made: the start makes it afresh. A
      // missing one is only told of.
      problems.push_back({name, 0, std::string(what) + why + "; the next start creates it empty",
                          false, present(file)});
      return err::kFileNotFound;
    }
    problems.push_back({name, 0, std::string(what) + ", though " + lost +
                                     ": the next start stops (INVALID DATA FILE); put it back "
                                     "from a copy, or run hollowfield repair"});
    return err::kInvalidDataFile;
  };
  // Tested before present(), since lock_all() leaves no open file for such a path and it would
  // otherwise be told of as missing.
  if (not_a_file_[file.index()]) {
    problems.push_back({name, 0, "is not a file (a folder, FIFO or device); the program cannot "
                                 "use it"});
    start = err::kInvalidDataFile;
  } else if (!present(file)) {
    start = missing("is missing", "");
  } else {
    ++totals.files;
    FileCheck fc(file, *data_[file.index()], problems);
    const int rc = fc.load();
    if (rc == err::kFileNotFound) {
      start = missing("holds nothing", " (a create that never finished)");
    } else if (rc == err::kOk) {
      fc.check_slots();
      totals.records += fc.records();
      // After a session that ended without closing the file, or with a
      // header copy damaged, the next start rebuilds the keys whatever they
      // hold now.
      if (fc.as_it_stands() && !fc.short_file())
        for (int k = 0; k < file.key_count(); ++k) fc.check_key(k, totals.entries);
      start = fc.start();
    } else {
      // The load failed, so a start code of 0 must not hide it: rc is returned then.
      start = fc.start() ? fc.start() : rc;
    }
  }
  for (std::size_t i = before; i < problems.size(); ++i)
    if (problems[i].unreadable) ++totals.unreadable;
  totals.problems += problems.size() - before;
  return start;
}

// Each test below returns with `why` filled in, and the records are put in order only once all
// have passed.
int FolderReader::order(const File& file, std::string& why) {
  why.clear();
  auto& ordered = ordered_[file.index()];
  // An earlier result goes first, so after a failed call ordered() gives 0 and each_record()
  // visits nothing.
  ordered.reset();
  if (not_a_file_[file.index()]) {
    why = std::string(file.data_file_name()) + ": is not a file (a folder, FIFO or device)";
    return err::kInvalidDataFile;
  }
  // Missing, or nothing written yet: 2, unless its keys or log show that it
  // held records (then it was lost, and an export without them would pass
  // for a whole one: 36).
  auto missing = [&](const std::string& what) {
    std::string lost;
    file.impl()->lost_records(lost);
    if (lost.empty()) {
      why = describe({file.data_file_name(), 0, what + "; the next start creates it empty"});
      return err::kFileNotFound;
    }
    why = std::string(file.data_file_name()) + ": is missing or empty, though " + lost +
          "; run hollowfield check";
    return err::kInvalidDataFile;
  };
  if (!present(file)) return missing("is missing");
  auto kept = std::make_unique<Ordered>(file, *data_[file.index()]);
  FileCheck* fc = &kept->check;
  const std::vector<Problem>& problems = kept->problems;
  const std::string name = file.data_file_name();
  const int rc = fc->load();
  if (rc == err::kFileNotFound) return missing("holds nothing (a create that never finished)");
  if (rc) {
    why = describe(problems.back());
    return rc;
  }
  // The loop has no break, so the last problem that matches the plan's reason or is unreadable is
  // the one told; with no match, the last problem listed is used.
  if (fc->plan().action == OpenPlan::kStop) {
    for (const Problem& p : problems)
      if (p.what == fc->plan().why || p.unreadable) why = describe(p);
    if (why.empty()) why = describe(problems.back());
    why += "; run hollowfield check";
    return fc->start();
  }
  // Comes before the recovery test so that changes waiting in the log get their own message and
  // code.
  if (fc->pending()) {
    why = std::string(file.name()) +
          ": the last session ended without closing the file, and its changes wait in " +
          file.name() + ".LOG; start hollowfield once in this folder and quit it, then try again";
    return err::kKeyFileMustBeRebuilt;
  }
  if (fc->plan().action == OpenPlan::kRecover) {
    why = describe(problems.front()) + "; start hollowfield once in this folder and quit it, "
                                       "then try again";
    return err::kInvalidDataFile;
  }
  fc->check_slots();
  // For a short file the first problem under its name is told, even one without a record number;
  // otherwise the first that names a record.
  if (fc->short_file() || fc->damaged_slots()) {
    for (const Problem& p : problems)
      if (p.file == name && (p.record || fc->short_file())) {
        why = describe(p) + "; run hollowfield check";
        break;
      }
    return err::kInvalidDataFile;
  }
  fc->order_records();
  // Only the pointer moves: the Ordered object stays where it is, so the reference `check` holds
  // to `problems` remains good.
  ordered = std::move(kept);
  return err::kOk;
}

std::size_t FolderReader::ordered(const File& file) const {
  const auto& ordered = ordered_[file.index()];
  return ordered ? ordered->check.ordered() : 0;
}

// With nothing ordered this returns kOk without a visit, so success here does not show that
// order() succeeded; its own code has to be looked at.
int FolderReader::each_record(const File& file,
                              const std::function<int(const std::uint8_t*)>& visit,
                              std::string& why) {
  why.clear();
  const auto& ordered = ordered_[file.index()];
  return ordered ? ordered->check.visit_records(visit, why) : err::kOk;
}

// One reader serves the whole loop, so every file is locked before the first is checked. The codes
// from check() are dropped, as the findings are in `problems` and `totals`.
int check_folder(std::vector<Problem>& problems, CheckTotals& totals, const File*& refused) {
  FolderReader reader;
  if (int rc = reader.lock_all(refused)) return rc;
  for (int i = 0; i < kFileCount; ++i) reader.check(*all_files()[i], problems, totals);
  if (env().exists(directory() + "/" + kImportMarker)) {
    problems.push_back({kImportMarker, 0, "is there: an import was cut short; run the same import "
                                          "again"});
    // The marker belongs to no single file, so no check() call has counted it.
    ++totals.problems;
  }
  return err::kOk;
}

}  // namespace store
