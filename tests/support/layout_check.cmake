# Compiles one layout fixture twice: as it stands it must build; with
# BREAK_LAYOUT defined it must not, and the compiler's message must carry the
# verdict naming RULE, the rule the fixture breaks.
#   cmake -DCOMPILER=... -DINCLUDE=... -DSOURCE=... -DRULE=... -P layout_check.cmake
foreach(var COMPILER INCLUDE SOURCE RULE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "layout_check.cmake needs -D${var}=...")
  endif()
endforeach()

set(compile ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} ${SOURCE})

execute_process(COMMAND ${compile} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(failed)
  message(FATAL_ERROR "${SOURCE} does not build as it stands:\n${out}")
endif()

execute_process(COMMAND ${compile} -DBREAK_LAYOUT RESULT_VARIABLE failed
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT failed)
  message(FATAL_ERROR "${SOURCE} builds with BREAK_LAYOUT: the check let the broken layout through")
endif()
# The whole rule, as the verdict's text: the verdict's quotes round it, or
# its unused bytes after it.
string(FIND "${out}" "LayoutVerdict{\"${RULE}\"}" whole)
string(FIND "${out}" "LayoutVerdict{\"${RULE}\\000" padded)
if(whole EQUAL -1 AND padded EQUAL -1)
  message(FATAL_ERROR "the message does not name the rule \"${RULE}\":\n${out}")
endif()
message(STATUS "refused, naming \"${RULE}\"")
