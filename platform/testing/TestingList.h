// Test-only access to the list box's Qt side.
#pragma once
#include "../Core.h"
#include "../Listbox.h"

namespace Testing {

// How many times the list's model has been reset since the list was made.
int64 ListModelResets(Listbox& list);

// The cursor that the program shows over all its windows for now: "" when none is set, "busy"
// for the busy cursor, "other" for any other.
String OverrideCursor();

}  // namespace Testing
