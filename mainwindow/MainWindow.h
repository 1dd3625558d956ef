// The program's one document window and the whole run-time state of the program.
// Its member functions live in several folders: layout and wiring in mainwindow/, the playlist
// and the options in playlist/, the banner strip and logos in backend/.
#pragma once
#include "platform/Control.h"
#include "platform/Graphics.h"
#include "platform/JSONItem.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/Window.h"

class CustomButton;
class CustomCheckbox;
class CustomIconButton;
class CustomPopupMenu;
class Settings;
class TrackItem;
namespace Text {
class AnyOf;
class AnyOfCI;
}
namespace API {
class AdsSocket;
class CheckForUpdatesSocket;
class DownloadAdSocket;
}  // namespace API

class MainWindow : public Window {
 public:
  static constexpr const char* ClassName = "MainWindow.MainWindow";
  MainWindow();
  ~MainWindow() override;

  void Layout() override;
  void CreateControls() override;
  void _CreateControls0();

  // Control accessors: looked up by name at every call.
  std::shared_ptr<Listbox> ItemsListbox();
  std::shared_ptr<CustomPopupMenu> FormatPopupMenu();
  std::shared_ptr<CustomCheckbox> IgnoreBackToBackDoublesCheckbox();
  std::shared_ptr<Label> IgnoreBackToBackDoublesLabel();
  std::shared_ptr<Canvas> BrantelCanvas();
  std::shared_ptr<Canvas> BannerCanvas();
  std::shared_ptr<CustomButton> EditFiltersButton();
  std::shared_ptr<CustomCheckbox> UseFiltersCheckbox();
  std::shared_ptr<Label> UseFiltersLabel();
  std::shared_ptr<CustomCheckbox> AddIndexNumbersCheckbox();
  std::shared_ptr<Label> AddIndexNumbersLabel();
  std::shared_ptr<Canvas> VorlynCanvas();
  std::shared_ptr<CustomIconButton> SaveButton();
  std::shared_ptr<CustomIconButton> CopyButton();
  std::shared_ptr<Label> CopyInfoLabel();
  std::shared_ptr<CustomIconButton> ClearButton();

  // Control event handlers, in binding order.
  bool ItemsListbox_CellBackgroundPaint(Listbox& sender, Graphics& g, int64 row, int64 column);
  bool ItemsListbox_CellTextPaint(Listbox& sender, Graphics& g, int64 row, int64 column, int64 x, int64 y);
  void ItemsListbox_Open(Listbox& sender);
  void ItemsListbox_DropObject(Listbox& sender, DragItem& obj, int64 action);
  bool ItemsListbox_KeyDown(Listbox& sender, const String& key);
  bool ItemsListbox_ConstructContextualMenu(Listbox& sender, MenuItem& base, int64 x, int64 y);
  bool ItemsListbox_ContextualMenuAction(Listbox& sender, MenuItem& hitItem);
  bool ItemsListbox_MouseDown(Listbox& sender, int64 x, int64 y);
  void FormatPopupMenu_Change(CustomPopupMenu& sender, int64 newIndex, int64 previousIndex);
  void IgnoreBackToBackDoublesCheckbox_Action(CustomCheckbox& sender);
  void BrantelCanvas_Paint(Canvas& sender, Graphics& g, const std::vector<Rect>& areas);
  bool BrantelCanvas_MouseDown(Canvas& sender, int64 x, int64 y);
  void BrantelCanvas_MouseEnter(Canvas& sender);
  void BrantelCanvas_MouseExit(Canvas& sender);
  void BannerCanvas_Paint(Canvas& sender, Graphics& g, const std::vector<Rect>& areas);
  bool BannerCanvas_MouseDown(Canvas& sender, int64 x, int64 y);
  void BannerCanvas_MouseEnter(Canvas& sender);
  void BannerCanvas_MouseExit(Canvas& sender);
  void EditFiltersButton_Action(CustomButton& sender);
  void UseFiltersCheckbox_Action(CustomCheckbox& sender);
  void AddIndexNumbersCheckbox_Action(CustomCheckbox& sender);
  void VorlynCanvas_Paint(Canvas& sender, Graphics& g, const std::vector<Rect>& areas);
  void SaveButton_Action(CustomIconButton& sender);
  void CopyButton_Action(CustomIconButton& sender);
  void ClearButton_Action(CustomIconButton& sender);

  // Menu-item accessors, found below the window's menu bar by name.
  std::shared_ptr<MenuItem> HelpMenu();
  std::shared_ptr<MenuItem> HelpOnlineManual();
  std::shared_ptr<ApplicationMenuItem> HelpAbout();
  std::shared_ptr<MenuItem> EditMenu();
  std::shared_ptr<MenuItem> EditSelectAll();
  std::shared_ptr<MenuItem> EditSeparator2();
  std::shared_ptr<MenuItem> EditClear();
  std::shared_ptr<MenuItem> EditPaste();
  std::shared_ptr<MenuItem> EditCopy();
  std::shared_ptr<MenuItem> EditCut();
  std::shared_ptr<MenuItem> EditSeparator1();
  std::shared_ptr<MenuItem> EditUndo();
  std::shared_ptr<MenuItem> FileMenu();
  std::shared_ptr<QuitMenuItem> FileQuit();
  std::shared_ptr<MenuItem> UntitledSeparator();
  std::shared_ptr<MenuItem> FileEditFilters();

  void AddMenuHandlers(Window& w) override;
  void Event_Close() override;
  void Event_Open() override;
  bool _FileEditFilters_Action();
  bool _HelpAbout_Action();
  bool _HelpOnlineManual_Action();
  void RefreshListbox();

  bool IsEventImplemented(const String& eventName) const override;

  // Read-only views of the state, for tests and the filter editor.
  const std::vector<std::shared_ptr<TrackItem>>& Items() const { return items; }
  const std::vector<std::shared_ptr<JSONItem>>& BannerList() const { return Banners; }
  int64 BannerIndex() const { return CurrentBannerIndex; }
  std::shared_ptr<Picture> BannerImage() const { return CurrentBannerImage; }
  std::shared_ptr<::Settings> SettingsRecord() const { return mySettings; }

 private:
  void AddItem(std::shared_ptr<FolderItem> file);
  void Click(const std::shared_ptr<JSONItem>& ad);
  void CopyItems(bool all);
  void DownloadAds(API::AdsSocket& sender);
  String FilterWords(const String& text);
  void FilterWords(const String& text, const Text::AnyOf& wordFilters, String& result);
  void HideCopyInfo();
  bool KeepSong(const String& text);
  bool KeepSong(const String& text, Text::AnyOfCI& songFilters);
  void NextBanner();
  void RemoveItems();
  std::vector<String> UsedSongFilters() const;
  std::vector<String> UsedWordFilters() const;

  std::vector<std::shared_ptr<JSONItem>> Banners;
  std::shared_ptr<Picture> CurrentBannerImage;
  PictureFiles BannerPictures;  // the banners' pictures, decoded once
  int64 CurrentBannerIndex = 0;
  std::vector<std::shared_ptr<API::DownloadAdSocket>> DownloadAdsSockets;
  std::vector<std::shared_ptr<TrackItem>> items;
  std::shared_ptr<API::AdsSocket> myAdsSocket;
  std::shared_ptr<::Settings> mySettings;
  std::shared_ptr<API::CheckForUpdatesSocket> myUpdateSocket;
};

// The implicit instance: the open main window, or a new one, built and opened.
// The accessor shares its class's name on purpose (code reaches the instance as MainWindow()); GCC's -Wshadow
// calls that hiding the constructor, so that one diagnostic is off for this declaration only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
std::shared_ptr<class MainWindow> MainWindow();
#pragma GCC diagnostic pop
