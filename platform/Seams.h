// The one replaceable place for everything that waits on a person or leaves the process.
// The defaults do the real thing; tests install fakes and read what was asked.
#pragma once
#include <exception>
#include <functional>
#include <utility>
#include "Core.h"

class FolderItem;
class MenuItem;
class MessageDialog;
class MessageDialogButton;

namespace Seams {

struct Hooks {
  std::function<void(const String& message)> messageBox;
  // Answers a message dialog with the button the person would press (nullptr: the cancel button).
  std::function<std::shared_ptr<MessageDialogButton>(MessageDialog& dialog)> messageDialog;
  std::function<std::shared_ptr<FolderItem>(const String& filter, const String& defaultName)> saveFileDialog;
  // Shows a pop-up or contextual menu and answers the picked item, or nullptr when dismissed.
  std::function<std::shared_ptr<MenuItem>(MenuItem& menu)> popUpMenu;
  std::function<void(const String& url)> showURL;
  std::function<void(int64 ms, std::function<void()> fn)> callLater;
  std::function<bool()> mouseDown;  // the global mouse-button state
  // The free bytes that an ordinary user may write, and the size, of the volume that holds path.
  std::function<std::pair<int64, int64>(const String& path)> volumeSpace;
  std::function<void(const std::exception& e)> unhandledException;
  String systemVersion;  // "" = the running system's
  String applicationDataRoot, sharedPreferencesRoot, resourcesRoot, lockFolder;  // "" = the real ones
  // The backend's scheme, host and port without a trailing slash, e.g. "http://127.0.0.1:40123";
  // "" = the build's own address (production, or the development server for stage code 0).
  String backendBaseURL;
};

// Every field empty means the real behaviour.
Hooks& Current();
void Reset();

}  // namespace Seams
