// A model of one file's records for tests: what the store must hold, and a
// check that every key of the open file lists exactly those records in key
// order (ties by position) and that record order and counts agree.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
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

}  // namespace store_model
