// The main window's open and close events, option handlers and menu commands.
#include "app/App.h"
#include "backend/AdsSocket.h"
#include "backend/CheckForUpdatesSocket.h"
#include "backend/DownloadAdSocket.h"
#include "controls/CustomButton.h"
#include "controls/CustomCheckbox.h"
#include "controls/CustomPopupMenu.h"
#include "mainwindow/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"
#include "playlist/FiltersWindow.h"
#include "settings/Settings.h"

namespace {
const char* const kOnlineManualURL = "https://brantel.example.com/vorlyn.html";
}

void MainWindow::Event_Open() {
  mySettings = std::make_shared<::Settings>();

  auto format = FormatPopupMenu();
  format->AddRow("Artist - Title");
  format->AddRow("Title - Artist");
  // Each assignment raises the control's handler, which stores the value and rebuilds the rows.
  format->SetListIndex(Text::EqualsCI(mySettings->TagFormat, "title - artist") ? 1 : 0);
  UseFiltersCheckbox()->SetValue(mySettings->UseFilters);
  AddIndexNumbersCheckbox()->SetValue(mySettings->AddIndexNumbers);
  IgnoreBackToBackDoublesCheckbox()->SetValue(mySettings->IgnoreBackToBackDoubles);

  // The cached ads join the rotation; an "ads" that is not an array, or an element that is no JSON
  // item, is skipped rather than ending the window's opening.
  auto banners = mySettings->Banners;
  if (banners && !banners->IsArray() && banners->HasName("ads")) {
    Variant ads = banners->Value("ads");
    if (ads.GetType() == Variant::Type::Object && ads.ObjectValue()->IsArray()) {
      auto list = ads.ObjectValue();
      for (int64 i = 0; i < list->Count(); ++i) {
        Variant ad = list->ValueAt(i);
        if (ad.GetType() == Variant::Type::Object) Banners.push_back(ad.ObjectValue());
      }
    }
  }
  CurrentBannerIndex = static_cast<int64>(Banners.size()) - 1;
  NextBanner();

  // The two backend requests start at once and answer later, through the event loop. A request
  // whose transport cannot even be made is left out; it would never answer anyway.
  try {
    myAdsSocket = std::make_shared<API::AdsSocket>(mySettings);
    myAdsSocket->DownloadAdInfo.AddHandler(this, &MainWindow::DownloadAds);
  } catch (const RuntimeException&) {
  }
  // Images of the stored set that an earlier run did not get; their records are in the rotation
  // already. After the launch request, which must not wait behind them. A newer set from the
  // launch replaces these downloads with its own.
  for (auto& download : API::DownloadMissingImages(mySettings->Banners)) DownloadAdsSockets.push_back(std::move(download));
  try {
    myUpdateSocket = std::make_shared<API::CheckForUpdatesSocket>();
  } catch (const RuntimeException&) {
  }
}

void MainWindow::Event_Close() {
  if (myAdsSocket) myAdsSocket->DownloadAdInfo.RemoveHandler(this, &MainWindow::DownloadAds);
  if (!mySettings) return;
  try {
    mySettings->Save();
  } catch (const IOException& e) {
    MessageBox(String("Your settings could not be saved.\n\n") + e.what());
  }
}

void MainWindow::FormatPopupMenu_Change(CustomPopupMenu& sender, int64 /*newIndex*/, int64 /*previousIndex*/) {
  mySettings->TagFormat = sender.ListIndex() != 0 ? "title - artist" : "artist - title";
  RefreshListbox();
}

void MainWindow::UseFiltersCheckbox_Action(CustomCheckbox& sender) {
  mySettings->UseFilters = sender.Value();
  RefreshListbox();
}

void MainWindow::AddIndexNumbersCheckbox_Action(CustomCheckbox& sender) {
  mySettings->AddIndexNumbers = sender.Value();
  RefreshListbox();
}

void MainWindow::IgnoreBackToBackDoublesCheckbox_Action(CustomCheckbox& sender) {
  mySettings->IgnoreBackToBackDoubles = sender.Value();
  RefreshListbox();
}

void MainWindow::EditFiltersButton_Action(CustomButton& /*sender*/) { FiltersWindow()->ShowModalWithin(*this, mySettings); }

bool MainWindow::_FileEditFilters_Action() {
  FiltersWindow()->ShowModalWithin(*this, mySettings);
  return true;
}

bool MainWindow::_HelpAbout_Action() {
  MessageBox(String("Vorlyn 2") + "\n" + "" + "\n" + "Version " + App()->Version);
  return true;
}

bool MainWindow::_HelpOnlineManual_Action() {
  ShowURL(kOnlineManualURL);
  return true;
}
