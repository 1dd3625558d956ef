// Whether the mouse press being handled asks for a contextual menu; set by the control that
// receives the press, read by IsContextualClick().
#pragma once

void Platform_SetContextualClick(bool on);
bool Platform_ContextualClick();
