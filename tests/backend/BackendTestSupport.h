// Shared set-up of the backend tests: the application object, a window opened over a stored
// banner set, and tiny PNG files written byte for byte (support/PictureBytes.h).
#pragma once
#include <gtest/gtest.h>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "platform/Core.h"
#include "support/PictureBytes.h"
#include "support/Support.h"

namespace BackendTest {

using Support::BlackPNG;
using Support::SolidPNG;

// The settings folder and the ads folder inside the test's application-data folder.
String SettingsDir();
String AdsDir();

// Writes "Settings.json" with a banner set dated far ahead (so the shipped set does not replace
// it) whose "ads" is the given JSON array text.
void WriteBannerSet(const String& adsJson);

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  std::shared_ptr<class App> app;
};

}  // namespace BackendTest
