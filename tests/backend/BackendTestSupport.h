// Shared set-up of the backend tests: the application object, a window opened over a stored
// banner set, and tiny PNG files written byte for byte.
#pragma once
#include <gtest/gtest.h>

#include "app/App.h"
#include "mainwindow/MainWindow.h"
#include "platform/Core.h"
#include "support/Support.h"

namespace BackendTest {

// A w x h PNG of one colour (&hRRGGBB): stored (uncompressed) deflate, so no zlib is needed.
String SolidPNG(int w, int h, Color color);
// A black w x h PNG (grey, 1 bit per pixel) of a few bytes however many pixels it has.
String BlackPNG(std::uint32_t w, std::uint32_t h);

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
