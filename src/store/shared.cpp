/*
 * Builds the program's one WRK with its texts and PACK cleared at start-up.
 */
#include "store/shared.h"

namespace store {

namespace {
WorkArea fresh_work_area() {
  WorkArea w;
  w.MESSAGE.clear();
  w.PACK.clear();
  w.SHELTER.clear();
  w.SCHEDULE.clear();
  return w;
}
}  // namespace

WorkArea WRK = fresh_work_area();

}  // namespace store
