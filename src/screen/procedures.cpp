// The table of procedures called by name.
#include "screen/procedures.h"

#include <map>
#include <string>

#include "screen/services.h"

namespace screen {

namespace {
// Maps procedure names to plain function pointers, filled by registration and searched when a name
// is called; the map is a local static, so it is built on first use.
std::map<std::string, Procedure, std::less<>>& table() {
  static std::map<std::string, Procedure, std::less<>> procedures;
  return procedures;
}
}  // namespace

// A null procedure removes the name, so call() finds no null pointer to run; registering a name
// again replaces its procedure.
void register_procedure(std::string_view name, Procedure procedure) {
  if (procedure == nullptr) {
    table().erase(std::string(name));
    return;
  }
  table()[std::string(name)] = procedure;
}

void register_procedures(std::span<const ProcedureEntry> table) {
  for (const ProcedureEntry& entry : table) register_procedure(entry.name, entry.run);
}

void call(std::string_view name) {
  auto it = table().find(name);
  if (it == table().end()) {
    beep();
    return;
  }
  it->second();
}

bool has_procedure(std::string_view name) { return table().find(name) != table().end(); }

std::vector<std::string> procedure_names() {
  std::vector<std::string> names;
  for (const auto& entry : table()) names.push_back(entry.first);
  return names;
}

void clear_procedures() { table().clear(); }

}  // namespace screen
