// An SQLite database for the benchmarks that set SQLite beside the store:
// opened (created when missing) for the object's life; exec() runs SQL and
// tells a failure on standard error with the benchmark's name.
#pragma once

#include <sqlite3.h>

#include <cstdio>
#include <string>

namespace bench {

class SqliteDb {
 public:
  SqliteDb(const std::string& path, const char* program) : program_(program) {
    ok_ = sqlite3_open(path.c_str(), &db_) == SQLITE_OK;
  }
  ~SqliteDb() { sqlite3_close(db_); }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  bool exec(const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg) == SQLITE_OK) return true;
    std::fprintf(stderr, "%s: sqlite: %s: %s\n", program_, sql.c_str(), msg ? msg : "");
    sqlite3_free(msg);
    return false;
  }
  sqlite3* db() { return db_; }
  bool ok() const { return ok_; }

 private:
  const char* program_;
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

}  // namespace bench
