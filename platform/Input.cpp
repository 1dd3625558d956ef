/*
 * Stores and reports the contextual-click flag in one file-scope variable.
 */
#include "Input.h"

namespace {
bool g_contextualClick = false;
}

void Platform_SetContextualClick(bool on) { g_contextualClick = on; }
bool Platform_ContextualClick() { return g_contextualClick; }
