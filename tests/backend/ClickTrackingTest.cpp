// Clicks on the banner strip and the maker's logo, and the cursor over them.
#include <gtest/gtest.h>

#include "BackendTestSupport.h"
#include "platform/Seams.h"
#include "platform/testing/Testing.h"

using namespace BackendTest;

namespace {

// Tests start with the base-address seam on a local port (no test reaches the real backend).
const String kClick = String(Support::kNoBackend) + "/backend/click?";
const String kLogoClick = kClick + "description=Brantel%20Inc.%20logo&url=https%3A%2F%2Fbrantel.example.com";
const String kDefaultClick =
    kClick + "description=Default%20Fennowix%20banner&url=http%3A%2F%2Ffennowix.example.com";

}  // namespace

// With an empty banner set the index stays at -1, and each canvas opens one fixed address. The
// test clicks the four corner pixels and the centre, so every part of the canvas counts as the
// link.
TEST_F(WindowTest, LogoAndDefaultBannerClicksAnywhereOpenTheirAddresses) {
  WriteBannerSet("[]");
  auto w = MainWindow();
  ASSERT_EQ(-1, w->BannerIndex());
  // Each canvas is paired with the address it should open. The URL list is cleared per canvas, so
  // the logo's opens do not mix with the banner's.
  for (auto& [canvas, expected] : {std::pair{w->BrantelCanvas(), kLogoClick}, {w->BannerCanvas(), kDefaultClick}}) {
    SCOPED_TRACE(canvas->Name());
    Support::Seen().urls.clear();
    // Width-1 and Height-1 are the last pixels inside the canvas, so the corner clicks fall on its
    // outer edge.
    const int right = canvas->Width() - 1, bottom = canvas->Height() - 1;
    for (auto [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {right / 2, bottom / 2}})
      Testing::Click(*canvas, x, y);
    // Five clicks give five identical opens: no click is dropped or merged.
    EXPECT_EQ(std::vector<String>(5, expected), Support::Seen().urls);
    // The two handlers must not both return true. Because of &&, the logo handler runs only if the
    // banner handler returned true.
    EXPECT_FALSE(w->BannerCanvas_MouseDown(*canvas, 1, 1) && w->BrantelCanvas_MouseDown(*canvas, 1, 1));
  }
}

// There are six records, one per shape of url/description: normal text with reserved characters,
// empty strings, a missing url, number and boolean values, an object and an array.
TEST_F(WindowTest, BannerClickSendsTheAdOnShow) {
  WriteBannerSet(R"([
    {"filename": "a.png", "filepath": "https://cdn.example.com/a.png", "msToShow": 1000, "extra": 7,
     "url": "https://shop.example.com/a?b=c&d=e f", "description": "Spring sale & more/now"},
    {"filename": "b.png", "msToShow": 1000, "url": "", "description": ""},
    {"filename": "c.png", "msToShow": 1000, "description": "no url"},
    {"filename": "d.png", "msToShow": 1000, "url": 42, "description": true},
    {"filename": "e.png", "msToShow": 1000, "url": {"href": "x"}, "description": "url an object"},
    {"filename": "f.png", "msToShow": 1000, "url": "https://f.example.com", "description": ["an", "array"]}])");
  // Every record gets a loadable image, so the rotation steps through all six in order.
  for (auto name : {"a.png", "b.png", "c.png", "d.png", "e.png", "f.png"})
    Support::WriteFile(AdsDir() + "/" + name, SolidPNG(4, 1, 0));
  auto w = MainWindow();
  // Reserved characters are percent-encoded (space %20, & %26, / %2F, ? %3F, = %3D), and unknown
  // fields such as "extra" are ignored. The number 42 and the boolean true are sent as "42" and
  // "True". An object or array in either field opens nothing.
  const std::vector<String> expected = {
      kClick + "description=Spring%20sale%20%26%20more%2Fnow&url=https%3A%2F%2Fshop.example.com%2Fa%3Fb%3Dc%26d%3De%20f",
      kClick + "description=&url=",
      "",  // a record without "url" opens nothing
      kClick + "description=True&url=42",
      "",  // a value that is no text is like a missing one: nothing opens, nothing is shown
      "",
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(int64(i), w->BannerIndex());
    Support::Seen().urls.clear();
    // The direct MouseDown call returns false and opens the address. The Click at (300, 75) then
    // checks the same result through the event path.
    EXPECT_FALSE(w->BannerCanvas_MouseDown(*w->BannerCanvas(), 0, 0));
    EXPECT_EQ(expected[i].empty() ? std::vector<String>{} : std::vector<String>{expected[i]}, Support::Seen().urls);
    Support::Seen().urls.clear();
    Testing::Click(*w->BannerCanvas(), 300, 75);
    EXPECT_EQ(expected[i].empty() ? std::vector<String>{} : std::vector<String>{expected[i]}, Support::Seen().urls);
    // Advancing by the record's msToShow of 1000 moves the index to the next record.
    Support::TheClock().Advance(1000);
  }
  // Malformed records never show a message to the user.
  EXPECT_TRUE(Support::Seen().messages.empty());
}

TEST_F(WindowTest, DevelopmentBuildClicksGoToTheLocalServer) {
  app->StageCode = 0;
  auto w = MainWindow();
  // The seam is cleared only after the window exists. Its launch requests still went to the test
  // port, but the click reads the base address when it happens.
  Seams::Current().backendBaseURL = "";  // only now: the window's own requests stay off port 3000
  Testing::Click(*w->BrantelCanvas(), 5, 5);
  ASSERT_EQ(1u, Support::Seen().urls.size());
  // rfind(..., 0) == 0 is a prefix test: the address begins with the local development server.
  EXPECT_EQ(0u, Support::Seen().urls[0].rfind("http://localhost:3000/backend/click?description=Brantel", 0));
}

TEST_F(WindowTest, PointingHandOnlyOverTheCanvasUnderTheMouse) {
  auto w = MainWindow();
  auto banner = w->BannerCanvas(), logo = w->BrantelCanvas();
  for (auto& [inside, other] : {std::pair{banner, logo}, {logo, banner}}) {
    SCOPED_TRACE(inside->Name());
    Testing::MouseEnter(*inside);
    EXPECT_EQ(MouseCursor::FingerPointer, Testing::CursorOver(*inside));
    EXPECT_EQ(MouseCursor::StandardPointer, Testing::CursorOver(*other));
    EXPECT_EQ(MouseCursor::StandardPointer, Testing::CursorOver(*w->ItemsListbox()));
    Testing::MouseExit(*inside);
    EXPECT_EQ(MouseCursor::StandardPointer, Testing::CursorOver(*inside));
  }
}
