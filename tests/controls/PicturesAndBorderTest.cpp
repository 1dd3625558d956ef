// The cached built-in pictures and the old-system border.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/Pictures.h"
#include "controls/Utils.h"
#include "platform/Seams.h"
#include "support/Support.h"

// copy512 keeps the picture after its first open: pointing the resources root at an empty folder
// still returns the same pointer.
TEST(PicturesTest, OpenedOnceAndThenKept) {
  auto first = copy512();
  ASSERT_NE(nullptr, first);
  EXPECT_GT(first->Width(), 0);
  // With the resources gone, the kept picture is still answered: nothing is opened again.
  Seams::Current().resourcesRoot = Support::TempDir() + "/empty";
  EXPECT_EQ(first, copy512());
}

TEST(PicturesTest, EveryBuiltInPictureOpens) {
  for (auto accessor : {brantel_logo_65x17, vorlynlogowhite, save512, fennowixad})
    EXPECT_NE(nullptr, accessor());
}

// A missing picture is not cached as null: each call looks again, so two calls in an empty images
// folder both return null and the first call after the file appears opens it.
TEST(PicturesTest, MissingPictureIsRetriedAtEveryCall) {
  String root = Support::TempDir() + "/res";
  std::filesystem::create_directories(root + "/images");
  Seams::Current().resourcesRoot = root;
  EXPECT_EQ(nullptr, broom());
  EXPECT_EQ(nullptr, broom());

  // The picture turns up: the next call opens it, and later calls keep it.
  std::filesystem::copy_file(Support::Fixture("../../resources/images/copy512.png"), root + "/images/broom.png");
  auto found = broom();
  ASSERT_NE(nullptr, found);
  // With the file gone the same pointer comes back, so it is answered from the cache.
  std::filesystem::remove(root + "/images/broom.png");
  EXPECT_EQ(found, broom());
}

// Versions whose major number is 10 or less get a one-pixel white frame and leave ForeColor white;
// 11 and above leave both the picture and ForeColor as they were.
TEST(DrawBorderTest, WhiteFrameOnlyUpToMajorVersion10) {
  struct Case {
    const char* version;
    bool frame;
  };
  for (auto c : {Case{"10.15.7", true}, Case{"9.2", true}, Case{"11.0", false}, Case{"14.4.1", false}}) {
    Seams::Current().systemVersion = c.version;
    Picture p(20, 20);
    auto& g = p.Graphics();
    g.ForeColor = 0x102030;
    g.FillRect(0, 0, 20, 20);
    Utils::DrawBorder(g);
    EXPECT_EQ(c.frame ? 0xFFFFFFu : 0x102030u, g.ForeColor) << c.version;
    Color edge = c.frame ? 0xFFFFFF : 0x102030;
    EXPECT_EQ(edge, p.PixelAt(0, 0)) << c.version;
    EXPECT_EQ(edge, p.PixelAt(19, 19)) << c.version;
    EXPECT_EQ(edge, p.PixelAt(19, 7)) << c.version;
    EXPECT_EQ(0x102030u, p.PixelAt(1, 1)) << c.version;
    EXPECT_EQ(0x102030u, p.PixelAt(10, 10)) << c.version;
  }
}
