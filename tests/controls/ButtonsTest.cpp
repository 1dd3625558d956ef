// The push button and the icon button: when Action is raised, and their look.
#include "ControlsFixture.h"
#include "controls/CustomButton.h"
#include "controls/CustomIconButton.h"
#include "platform/Seams.h"

namespace {

// Counts pixels that differ from fill in the rectangle inset by inset on every side; with inset 1
// on an 80 x 24 picture it scans x 1 to 78 and y 1 to 22, skipping the one-pixel frame, so 0 means
// nothing but fill was drawn inside.
int NonFillPixels(const Picture& p, Color fill, int inset) {
  int n = 0;
  for (int x = inset; x < p.Width() - inset; ++x)
    for (int y = inset; y < p.Height() - inset; ++y) n += p.PixelAt(x, y) != fill;
  return n;
}

// A 4 x 4 picture of one colour, so wherever it is drawn and at any size, every pixel of its area
// reads that colour.
std::shared_ptr<Picture> Solid(Color color) {
  auto p = std::make_shared<Picture>(4, 4);
  p->Graphics().ForeColor = color;
  p->Graphics().FillRect(0, 0, 4, 4);
  return p;
}

}  // namespace

using PushButtonTest = OnWindow;
using IconButtonTest = OnWindow;

// The release at (150, -40) lies far outside the 80 x 24 bounds and still raises Action: the push
// button does not test where the release lands, unlike the icon button below.
TEST_F(PushButtonTest, ReleaseRaisesActionOnceWhereverItHappens) {
  auto b = Place<CustomButton>(80, 24);
  int actions = 0;
  b->Action.AddHandler([&](CustomButton&) { ++actions; });

  Testing::MousePress(*b, 5, 5);
  EXPECT_EQ(0, actions) << "not on the press";
  Testing::MouseRelease(*b, 150, -40);
  EXPECT_EQ(1, actions);
  Testing::Click(*b, 40, 12);
  EXPECT_EQ(2, actions);
}

TEST_F(PushButtonTest, FillFollowsTheGlobalMouseStateWithGreyFrame) {
  auto b = Place<CustomButton>(80, 24);
  struct Case {
    bool down;
    Color fill;
  };
  for (auto c : {Case{true, 0x3015FF}, Case{false, 0x464646}}) {
    // The fill follows the shared mouseDown seam, not the button's own press, so swapping that
    // function alone changes the next render; (2, 2) and (77, 21) sit just inside the grey frame
    // at opposite corners.
    Seams::Current().mouseDown = [down = c.down] { return down; };
    auto pic = Testing::Render(*b);
    EXPECT_EQ(c.fill, pic->PixelAt(2, 2)) << c.down;
    EXPECT_EQ(c.fill, pic->PixelAt(77, 21)) << c.down;
    EXPECT_EQ(0xA0A0A0u, pic->PixelAt(0, 0));
    EXPECT_EQ(0xA0A0A0u, pic->PixelAt(79, 23));
    EXPECT_EQ(0, NonFillPixels(*pic, c.fill, 1)) << "empty caption: no text";
  }
}

TEST_F(PushButtonTest, CaptionIsDrawnInTheMiddle) {
  auto b = Place<CustomButton>(80, 24);
  Seams::Current().mouseDown = [] { return false; };
  b->SetCaption("Ok");
  EXPECT_EQ("Ok", b->Caption());
  auto pic = Testing::Render(*b);
  EXPECT_GT(NonFillPixels(*pic, 0x464646, 1), 0);
  int leftHalf = 0;
  for (int x = 1; x < 30; ++x)
    for (int y = 1; y < 23; ++y) leftHalf += pic->PixelAt(x, y) != 0x464646u;
  EXPECT_EQ(0, leftHalf) << "centred, not at the left";
}

// Bounds are inclusive: on a 32 x 32 button a release at x or y 32 still counts as inside, while
// 33 or -1 does not; each case starts with its own press at (10, 10).
TEST_F(IconButtonTest, ReleaseInsideInclusiveBoundsRaisesAction) {
  auto b = Place<CustomIconButton>(32, 32);
  int actions = 0;
  b->Action.AddHandler([&](CustomIconButton&) { ++actions; });
  struct Case {
    int x, y;
    bool raises;
  };
  const std::vector<Case> cases = {
      {0, 0, true}, {32, 32, true}, {16, 32, true}, {-1, 10, false}, {10, 33, false}, {33, 0, false}, {5, -1, false},
  };
  for (auto c : cases) {
    actions = 0;
    Testing::MousePress(*b, 10, 10);
    EXPECT_EQ(0x3015FFu, At(*b, 2, 2)) << "pressed until the release";
    Testing::MouseRelease(*b, c.x, c.y);
    EXPECT_EQ(c.raises ? 1 : 0, actions) << c.x << "," << c.y;
    EXPECT_EQ(0x202020u, At(*b, 2, 2)) << "normal fill after the release";
  }
}

// _RaiseOpen sets outline and text colour to white over the black set just before; the picture is
// scaled to (4, 4, 24, 24), so 27 is its last pixel and 28 is fill again.
TEST_F(IconButtonTest, OpenMakesTheFrameWhiteAndThePictureFillsTheInnerSquare) {
  auto b = Place<CustomIconButton>(32, 32);
  b->SetIcon(Solid(0xFF0000));
  b->SetOutline(0x000000);  // as the layout gives
  b->SetTextColor(0x000000);
  b->SetCaption("");
  b->_RaiseOpen();
  EXPECT_EQ(0xFFFFFFu, b->Outline());
  EXPECT_EQ(0xFFFFFFu, b->TextColor());

  auto pic = Testing::Render(*b);
  const std::vector<std::tuple<int, int, Color>> pixels = {
      {0, 0, 0xFFFFFF}, {31, 31, 0xFFFFFF}, {0, 16, 0xFFFFFF},  // frame
      {2, 2, 0x202020}, {3, 16, 0x202020}, {28, 28, 0x202020},  // fill around the picture
      {4, 4, 0xFF0000}, {27, 27, 0xFF0000}, {16, 16, 0xFF0000},  // picture at (4, 4, 24, 24)
  };
  for (auto [x, y, color] : pixels) EXPECT_EQ(color, pic->PixelAt(x, y)) << x << "," << y;
}

// With thickness 3 the frame covers pixels 0 to 2 on each side, so (2, 2) and (29, 16) are outline
// and (3, 3) is fill.
TEST_F(IconButtonTest, OutlineAndThicknessTakeEffectAtTheNextPaint) {
  auto b = Place<CustomIconButton>(32, 32);
  b->_RaiseOpen();
  b->SetOutline(0x00FF00);
  b->OutlineThickness = 3;
  auto pic = Testing::Render(*b);
  EXPECT_EQ(0x00FF00u, pic->PixelAt(2, 2));
  EXPECT_EQ(0x00FF00u, pic->PixelAt(29, 16));
  EXPECT_EQ(0x202020u, pic->PixelAt(3, 3));
  EXPECT_EQ(0x202020u, pic->PixelAt(16, 16)) << "no icon: fill and frame only";
}

// After open the text colour is white, so any white pixel inside the frame comes from the caption.
TEST_F(IconButtonTest, CaptionIsDrawnInTheTextColour) {
  auto b = Place<CustomIconButton>(32, 32);
  b->_RaiseOpen();
  b->SetCaption("A");
  auto pic = Testing::Render(*b);
  int white = 0;
  for (int x = 1; x < 31; ++x)
    for (int y = 1; y < 31; ++y) white += pic->PixelAt(x, y) == 0xFFFFFFu;
  EXPECT_GT(white, 0);
}
