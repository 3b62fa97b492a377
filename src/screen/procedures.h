// Procedures called by name. Menus, tables, forms and selection windows call
// each other through this table, so that none of their libraries depends on
// another; the program's start registers every procedure it has.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace screen {

using Procedure = void (*)();

// One row of a folder's procedure table: the name callers use and the
// routine it runs.
struct ProcedureEntry {
  std::string_view name;
  Procedure run;
};

// Registers every row of a procedure table.
void register_procedures(std::span<const ProcedureEntry> table);

void register_procedure(std::string_view name, Procedure procedure);
// Runs the named procedure to its end; a name with no procedure registered
// beeps and does nothing.
void call(std::string_view name);
bool has_procedure(std::string_view name);
// The names registered, in name order.
std::vector<std::string> procedure_names();
void clear_procedures();

}  // namespace screen
