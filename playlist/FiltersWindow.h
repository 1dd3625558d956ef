// The sheet in which the user edits the word and song filter lists, one filter per line.
#pragma once
#include "platform/Control.h"
#include "platform/Window.h"

class CustomButton;
class Settings;

class FiltersWindow : public Window {
 public:
  static constexpr const char* ClassName = "FiltersWindow.FiltersWindow";
  FiltersWindow();
  ~FiltersWindow() override;

  void Layout() override;
  void CreateControls() override;
  void _CreateControls0();

  std::shared_ptr<CustomButton> OkButton();
  std::shared_ptr<Label> RemoveSongsFilterLabel();
  std::shared_ptr<Label> RemoveWordsFilterLabel();
  std::shared_ptr<TextArea> RemoveWordsTextArea();
  std::shared_ptr<TextArea> RemoveSongsTextArea();
  std::shared_ptr<Label> RemoveFiltersInfoLabel();
  std::shared_ptr<Label> RemoveFiltersExampleLabel();
  std::shared_ptr<Label> RemoveSongsInfoLabel();
  std::shared_ptr<Label> RemoveSongsExampleLabel();
  std::shared_ptr<CustomButton> CancelButton();
  std::shared_ptr<Label> ExtraInfoLabel();

  void OkButton_Action(CustomButton& sender);
  void CancelButton_Action(CustomButton& sender);
  void Event_Paint(Graphics& g, const std::vector<Rect>& areas) override;
  // Fills the areas from the record and shows the sheet over parent.
  void ShowModalWithin(Window& parent, std::shared_ptr<::Settings> settings);

  bool IsEventImplemented(const String& eventName) const override;

 private:
  String EndOfLineChar() const;
  String StripCarriageReturn(const String& text) const;
  // Closes the sheet and lets go of the settings record.
  void CloseSheet();
  std::shared_ptr<::Settings> mySettings;
};

// The implicit instance: the open filter sheet, or a new one, built but not yet shown.
// The accessor shares its class's name on purpose (code reaches the instance as FiltersWindow()); GCC's -Wshadow
// calls that hiding the constructor, so that one diagnostic is off for this declaration only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
std::shared_ptr<class FiltersWindow> FiltersWindow();
#pragma GCC diagnostic pop
