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
std::shared_ptr<class MainMenuBar> MainMenuBar();
