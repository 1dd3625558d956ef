#pragma once
#include "Core.h"

class Clipboard {
 public:
  String Text() const;
  void SetText(const String& text);  // replaces the clipboard's text
  void Close() {}
};
