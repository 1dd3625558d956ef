// The list's cells as the user sees them.
#include "PlaylistTest.h"

namespace playlist_test {
namespace {

// Renders the list and samples pixels by row. Each row is taken to be 20 pixels tall, starting at
// the first frame line found down the middle of the picture.
class RowPaintingTest : public PlaylistTest {
 protected:
  // Finds row 0's top frame line in a rendering: the first line of the frame colour down the middle.
  void Render() {
    pic = Testing::Render(*list);
    ASSERT_TRUE(pic);
    midX = pic->Width() / 2;
    top = -1;
    // The selection colour counts as well, for renderings where row 0 is selected.
    for (int y = 0; y < pic->Height() && top < 0; ++y)
      if (pic->PixelAt(midX, y) == 0x404040 || pic->PixelAt(midX, y) == 0x3015FF) top = y;
    ASSERT_GE(top, 0) << "no cell frame found";
    left = -1;
    for (int x = 0; x < pic->Width() && left < 0; ++x) {
      // Ten pixels below row 0's top line is mid-row, so the first frame-coloured pixel from the
      // left there is row 0's left frame.
      Color c = pic->PixelAt(x, top + 10);
      if (c == 0x404040 || c == 0x3015FF) left = x;
    }
    ASSERT_GE(left, 0);
  }
  // The fill, away from the frame and the text.
  Color Fill(int row) { return pic->PixelAt(pic->Width() - 30, top + row * 20 + 10); }
  // Row n's top line lies 20n pixels below row 0's, and its bottom line is 19 further down, so row
  // 2 spans top+40 to top+59.
  Color TopFrame(int row) { return pic->PixelAt(midX, top + row * 20); }
  Color BottomFrame(int row) { return pic->PixelAt(midX, top + row * 20 + 19); }
  Color LeftFrame(int row) { return pic->PixelAt(left, top + row * 20 + 10); }
  // The brightest pixel in the row's text area.
  Color BrightestText(int row) {
    Color best = 0;
    int bestSum = -1;
    // The scanned area stays two pixels inside the frame: cell rows 2 to 17, and 118 columns
    // starting two pixels right of the left frame.
    for (int y = top + row * 20 + 2; y < top + row * 20 + 18; ++y)
      for (int x = left + 2; x < left + 120; ++x) {
        Color c = pic->PixelAt(x, y);
        // Brightness is the sum of the three 8-bit channels, so pure white scores 765, the most
        // possible.
        int sum = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        if (sum > bestSum) bestSum = sum, best = c;
      }
    return best;
  }

  std::shared_ptr<Picture> pic;
  int midX = 0, top = 0, left = 0;
};

TEST_F(RowPaintingTest, StripesFramesAndWhiteText) {
  SetOptions({.numbers = true});
  DropTracks({{"Ann", "Rain"}, {"Bo", "Sun"}, {"Cy", "Ice"}, {"Di", "Fog"}});
  Render();
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    // Even rows take the darker stripe, counting from row 0.
    const Color stripe = row % 2 == 0 ? 0x202020 : 0x353535;
    EXPECT_EQ(stripe, Fill(row));
    EXPECT_EQ(0x404040u, TopFrame(row));
    EXPECT_EQ(0x404040u, BottomFrame(row));
    EXPECT_EQ(0x404040u, LeftFrame(row));
    EXPECT_EQ(0xFFFFFFu, BrightestText(row));
  }
  // The empty space below the last row is striped on.
  EXPECT_EQ(0x202020u, Fill(4));
  EXPECT_EQ(0x353535u, Fill(5));
}

TEST_F(RowPaintingTest, SelectedRowsAreOneBlueBandAndNeighboursKeepTheirFrames) {
  SetOptions({});
  DropTracks({{"Ann", "Rain"}, {"Bo", "Sun"}, {"Cy", "Ice"}, {"Di", "Fog"}});
  Select({1, 2});
  Render();
  for (int row : {1, 2}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(0x3015FFu, Fill(row));
    EXPECT_EQ(0x3015FFu, TopFrame(row));
    EXPECT_EQ(0x3015FFu, BottomFrame(row));
    EXPECT_EQ(0x3015FFu, LeftFrame(row));
    EXPECT_EQ(0xFFFFFFu, BrightestText(row));
  }
  EXPECT_EQ(0x202020u, Fill(0));
  // The rows beside the selected band keep the frame colour on the edges they share with it.
  EXPECT_EQ(0x404040u, BottomFrame(0));
  EXPECT_EQ(0x404040u, TopFrame(3));
  EXPECT_EQ(0x353535u, Fill(3));
}

TEST_F(RowPaintingTest, StripesStartAgainAtTheTopAfterARemoval) {
  SetOptions({});
  DropTracks({{"Ann", "Rain"}, {"Bo", "Sun"}, {"Cy", "Ice"}});
  Select({0});
  // The removal moves the former rows 1 and 2 up to rows 0 and 1, and their stripes start again
  // from the darker one.
  Testing::PressKey(*list, "Delete");
  ASSERT_EQ(2, list->ListCount());
  Render();
  EXPECT_EQ(0x202020u, Fill(0));
  EXPECT_EQ(0x353535u, Fill(1));
  EXPECT_EQ(0x404040u, TopFrame(0)) << "nothing is left selected";
}

}  // namespace
}  // namespace playlist_test
