// A model of one file's records for tests: what the store must hold, and a
// check that every key of the open file lists exactly those records in key
// order (ties by position) and that record order and counts agree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "store/records.h"
#include "store/schema.h"
#include "store/store.h"

namespace store_model {

using Image = std::string;  // the record's bytes
using Records = std::map<store::Position, Image>;

inline Image buffer_image(store::File& f) {
  return Image(reinterpret_cast<const char*>(f.buffer()), f.record_length());
}

inline std::string key_value(store::File& f, int key, const Image& record) {
  const auto& def = store::schema::file_def(f.index());
  std::string out(store::schema::key_bytes(def, def.keys[key]), '\0');
  store::schema::normalise(def, def.keys[key], reinterpret_cast<const unsigned char*>(record.data()),
                           reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
}

// Every record of the file through every key and in record order; the first
// difference from the model is reported.
inline ::testing::AssertionResult matches(store::File& f, const Records& model) {
  using ::testing::AssertionFailure;
  if (f.records() != model.size())
    return AssertionFailure() << f.name() << " holds " << f.records() << " records, model "
                              << model.size();
  for (int k = 0; k < f.key_count(); ++k) {
    std::vector<std::pair<std::string, store::Position>> want;
    for (auto& [pos, rec] : model) want.emplace_back(key_value(f, k, rec), pos);
    std::sort(want.begin(), want.end());
    if (f.key(k).records() != model.size())
      return AssertionFailure() << f.key(k).name() << " has " << f.key(k).records() << " entries";
    f.set_order(f.key(k));
    std::size_t i = 0;
    while (!f.end_of_file()) {
      f.next();
      if (store::error_code())
        return AssertionFailure() << f.key(k).name() << " next: " << store::error_text();
      if (i >= want.size()) return AssertionFailure() << f.key(k).name() << " reads too many";
      if (f.position() != want[i].second)
        return AssertionFailure() << f.key(k).name() << " entry " << i << " is position "
                                  << f.position() << ", want " << want[i].second;
      if (buffer_image(f) != model.at(want[i].second))
        return AssertionFailure() << f.key(k).name() << " entry " << i << ": record differs";
      ++i;
    }
    if (i != want.size())
      return AssertionFailure() << f.key(k).name() << " reads " << i << " of " << want.size();
  }
  f.set_order();
  auto it = model.begin();
  while (!f.end_of_file()) {
    f.next();
    if (store::error_code()) return AssertionFailure() << "record order: " << store::error_text();
    if (it == model.end() || f.position() != it->first || buffer_image(f) != it->second)
      return AssertionFailure() << "record order differs at position " << f.position();
    ++it;
  }
  if (it != model.end()) return AssertionFailure() << "record order ends early";
  return ::testing::AssertionSuccess();
}

// ---- Planned changes on CAMPER, for tests that stop the store midway ----

struct Change {
  enum Kind { kAdd, kPut, kRemove } kind = kAdd;
  store::Position position = 0;  // the record changed or removed
  Image image;                   // the record written
};

inline Image random_camper(std::mt19937& rng, int number) {
  static const char* const kLast[] = {"Smith", "smith", "Jones", "Adams", "Brown", "BROWN", ""};
  store::CAMPER.clear();
  store::CPR.CAMPERNUM = number;
  store::CPR.LAST = kLast[rng() % 7];
  store::CPR.FIRST = std::string(1 + rng() % 9, static_cast<char>('a' + rng() % 26));
  store::CPR.PACK = static_cast<int>(rng() % 30);
  store::CPR.FORMCOLOR = rng() % 2 ? "RED" : "blu";
  store::CPR.SCHEDULE = std::to_string(rng() % 5);
  store::CPR.CAMPSITE = rng() % 3 ? "Oak" : "Elm";
  store::CPR.AMOUNT = static_cast<int>(rng() % 1000);
  return buffer_image(store::CAMPER);
}

inline int number_of(const Image& image) {
  store::CamperRecord r;
  std::memcpy(&r, image.data(), sizeof r);
  return static_cast<int>(r.CAMPERNUM.get());
}

// A change that the store must accept: adds take a registration number not
// in use.
inline Change plan(std::mt19937& rng, const Records& model) {
  Change c;
  unsigned what = rng() % 10;
  if (model.empty() || (what < 5 && model.size() < 900)) {
    std::vector<bool> used(1000);
    for (auto& [pos, rec] : model) used[number_of(rec)] = true;
    int n = static_cast<int>(rng() % 999) + 1;
    while (used[n]) n = n % 999 + 1;
    c.kind = Change::kAdd;
    c.image = random_camper(rng, n);
    return c;
  }
  auto it = model.begin();
  std::advance(it, rng() % model.size());
  c.position = it->first;
  if (what < 8) {
    c.kind = Change::kPut;
    c.image = random_camper(rng, number_of(it->second));
  } else {
    c.kind = Change::kRemove;
  }
  return c;
}

// Makes the change through the store; the code of the call that failed, 0
// when it was done. added is the new record's position.
inline int perform(const Change& c, store::Position& added) {
  using namespace store;
  added = 0;
  if (c.kind != Change::kAdd) {
    CAMPER.get(c.position);
    if (error_code()) return error_code();
  }
  if (c.kind == Change::kRemove) {
    CAMPER.remove();
    return error_code();
  }
  std::memcpy(CAMPER.buffer(), c.image.data(), c.image.size());
  if (c.kind == Change::kAdd) CAMPER.add();
  else CAMPER.put();
  added = CAMPER.position();
  return error_code();
}

inline void commit(const Change& c, store::Position added, Records& model) {
  if (c.kind == Change::kAdd) model[added] = c.image;
  else if (c.kind == Change::kPut) model[c.position] = c.image;
  else model.erase(c.position);
}

// Makes n planned changes on CAMPER, each of which must succeed, and
// records them in the model.
inline void change(std::mt19937& rng, Records& model, int n) {
  for (int i = 0; i < n; ++i) {
    Change c = plan(rng, model);
    store::Position added = 0;
    ASSERT_EQ(perform(c, added), 0) << store::error_text();
    commit(c, added, model);
  }
}

// Adds n campers numbered 1 to n, each of which must be taken, and records
// them in the model.
inline void add_campers(std::mt19937& rng, Records& model, int n) {
  for (int i = 0; i < n; ++i) {
    Change c;
    c.kind = Change::kAdd;
    c.image = random_camper(rng, i + 1);
    store::Position added = 0;
    ASSERT_EQ(perform(c, added), 0) << store::error_text();
    commit(c, added, model);
  }
}

// HOLLOW_STRESS set (and not 0): the long runs of the crash and fault tests.
inline bool stress() {
  const char* s = std::getenv("HOLLOW_STRESS");
  return s && *s && *s != '0';
}

// The records of the open file, read in record order.
inline Records read_all(store::File& f) {
  Records out;
  f.set_order();
  while (!f.end_of_file()) {
    f.next();
    if (store::error_code()) break;
    out[f.position()] = buffer_image(f);
  }
  return out;
}

// The file holds the model as before the change or as after it.
inline ::testing::AssertionResult before_or_after(const Records& actual, const Records& before,
                                                  const Change& c) {
  if (actual == before) return ::testing::AssertionSuccess();
  Records after = before;
  if (c.kind != Change::kAdd) {
    commit(c, 0, after);
    if (actual == after) return ::testing::AssertionSuccess();
  } else if (actual.size() == before.size() + 1) {
    bool kept = true;
    Image extra;
    for (auto& [pos, rec] : actual) {
      auto b = before.find(pos);
      if (b == before.end()) extra = rec;
      else kept &= b->second == rec;
    }
    if (kept && extra == c.image) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the file holds neither the records before the change nor after it ("
         << actual.size() << " records, " << before.size() << " before, change kind " << c.kind
         << ")";
}

}  // namespace store_model

