/*
 * Keeps one process-wide Hooks, made on first use; Reset empties every field.
 */
#include "Seams.h"

namespace Seams {

Hooks& Current() {
  static Hooks hooks;
  return hooks;
}

void Reset() { Current() = Hooks{}; }

}  // namespace Seams
