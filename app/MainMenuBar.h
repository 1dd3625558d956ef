// The program's one menu bar: File, Edit and Help.
#pragma once
#include "platform/MenuBar.h"

class MainMenuBar : public ::MenuBar {
 public:
  void Constructor();
  void FileMenu();
  void EditMenu();
  void HelpMenu();
};

// The single instance, made on first use.
// The accessor shares its class's name on purpose (code reaches the instance as MainMenuBar()); GCC's -Wshadow
// calls that hiding the constructor, so that one diagnostic is off for this declaration only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
std::shared_ptr<class MainMenuBar> MainMenuBar();
#pragma GCC diagnostic pop
