// The on/off box: Action on every assignment and on every press, and its look.
#include "ControlsFixture.h"
#include "controls/CustomCheckbox.h"
#include "platform/Exceptions.h"

using CheckboxTest = OnWindow;

// SetValue raises Action on every call, even when the value does not change, and the handler
// already reads the new value: it is stored before the raise.
TEST_F(CheckboxTest, EveryAssignmentRaisesActionWithTheValueAlreadyStored) {
  auto b = Place<CustomCheckbox>(24, 24);
  std::vector<bool> seen;
  b->Action.AddHandler([&](CustomCheckbox& sender) { seen.push_back(sender.Value()); });

  for (bool v : {true, true, false, false}) b->SetValue(v);
  EXPECT_EQ((std::vector<bool>{true, true, false, false}), seen);
}

// A press toggles and raises Action at once; the release does nothing, so a Click, press then
// release, toggles exactly once more.
TEST_F(CheckboxTest, EachPressTogglesAtOnce) {
  auto b = Place<CustomCheckbox>(24, 24);
  std::vector<bool> seen;
  b->Action.AddHandler([&](CustomCheckbox& sender) { seen.push_back(sender.Value()); });

  Testing::MousePress(*b, 5, 5);
  EXPECT_TRUE(b->Value()) << "toggled before the release";
  EXPECT_EQ((std::vector<bool>{true}), seen);
  Testing::MouseRelease(*b, 5, 5);
  EXPECT_EQ(1u, seen.size()) << "the release does nothing";

  Testing::Click(*b, 5, 5);
  EXPECT_FALSE(b->Value());
  EXPECT_EQ((std::vector<bool>{true, false}), seen);
}

TEST_F(CheckboxTest, PressWithoutHandlerStillToggles) {
  auto b = Place<CustomCheckbox>(24, 24);
  Testing::Click(*b, 5, 5);
  EXPECT_TRUE(b->Value());
}

// The handler's exception leaves SetValue and reaches its caller, yet the value set before the
// raise stays stored.
TEST_F(CheckboxTest, HandlerFailurePassesToTheAssignerWithTheValueStored) {
  auto b = Place<CustomCheckbox>(24, 24);
  b->Action.AddHandler([](CustomCheckbox&) { throw IOException("disk full"); });
  EXPECT_THROW(b->SetValue(true), IOException);
  EXPECT_TRUE(b->Value());
}

// Each box has a white one-pixel frame and grey inside; when on, a white round dot sits a quarter
// in from each side, so 24 x 24 gives (6, 6, 12, 12), whose corner (6, 6) stays grey, and 40 x 20
// gives the stretched dot below.
TEST_F(CheckboxTest, PaintsGreyBoxWhiteFrameAndDotWhenOn) {
  struct Case {
    int w, h;
    bool on;
    std::vector<std::tuple<int, int, Color>> pixels;
  };
  const Color grey = 0x606060, white = 0xFFFFFF;
  const std::vector<Case> cases = {
      {24, 24, false, {{0, 0, white}, {23, 23, white}, {23, 0, white}, {1, 1, grey}, {12, 12, grey}}},
      {24, 24, true, {{0, 0, white}, {23, 23, white}, {1, 1, grey}, {12, 12, white}, {8, 12, white},
                      {16, 12, white}, {4, 12, grey}, {12, 19, grey}, {6, 6, grey}}},
      // The dot follows width and height separately: (10, 5, 20, 10).
      {40, 20, true, {{20, 10, white}, {12, 10, white}, {8, 10, grey}, {20, 6, white}, {20, 3, grey}, {20, 16, grey},
                      {39, 19, white}}},
  };
  for (const auto& c : cases) {
    auto b = Place<CustomCheckbox>(c.w, c.h);
    b->SetValue(c.on);
    auto pic = Testing::Render(*b);
    for (auto [x, y, color] : c.pixels)
      EXPECT_EQ(color, pic->PixelAt(x, y)) << c.w << "x" << c.h << (c.on ? " on" : " off") << " at " << x << "," << y;
  }
}
