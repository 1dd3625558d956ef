// The banner strip: one banner at a time, each step arming exactly one deferred call of the next.
#include <algorithm>

#include "backend/BackendInput.h"
#include "controls/Pictures.h"
#include "mainwindow/MainWindow.h"
#include "platform/Files.h"
#include "platform/Timer.h"

namespace {

constexpr int64 kDefaultBannerMs = 5000;
// The shortest time an ad stays on show: a shorter one would keep the window busy repainting.
constexpr int64 kShortestBannerMs = 1000;

}  // namespace

void MainWindow::NextBanner() {
  try {
    int64 displayTime = kDefaultBannerMs;
    if (Banners.empty()) {
      CurrentBannerIndex = -1;
      CurrentBannerImage = fennowixad();
    } else {
      const int64 upperBound = static_cast<int64>(Banners.size()) - 1;
      for (int64 tries = 0;; ++tries) {
        CurrentBannerIndex = (CurrentBannerIndex + 1) % (upperBound + 1);
        const auto& ad = NilCheck(Banners[static_cast<size_t>(CurrentBannerIndex)], "ad record");

        auto adsFolder = SpecialFolder::ApplicationData()->Child("Vorlyn 2")->Child("ads");
        if (!adsFolder->Exists()) {
          CurrentBannerIndex = -1;
          CurrentBannerImage = fennowixad();
          break;
        }

        String fileName = ad->Value("filename").StringValue();
        // A backend-supplied name is used only when it names a file directly inside the ads folder.
        auto file = API::IsPlainFileName(fileName) ? adsFolder->Child(fileName) : nullptr;
        if (file && file->Exists()) {
          // The picture is stored before the display time is read: a record without one falls back.
          // A picture is decoded once and kept while its file stays the same.
          CurrentBannerImage = BannerPictures.Open(*file);
          displayTime = ad->Value("msToShow").IntegerValue();
          // A time of zero or less would make the rotation spin; such an ad gets the default time.
          if (displayTime <= 0) displayTime = kDefaultBannerMs;
          displayTime = std::max(displayTime, kShortestBannerMs);
          break;
        }

        // A picture kept for a file that is gone would hold its room for nothing.
        if (file) BannerPictures.Forget(*file);
        if (tries > upperBound) {
          CurrentBannerIndex = -1;
          CurrentBannerImage = fennowixad();
          break;
        }
      }
    }
    BannerCanvas()->Invalidate(true);
    Timer::CallLater(displayTime, this, &MainWindow::NextBanner);
  } catch (...) {
    // Whatever went wrong, the default banner shows and the chain goes on; nothing is reported.
    CurrentBannerIndex = -1;
    CurrentBannerImage = fennowixad();
    try {
      BannerCanvas()->Invalidate(true);
    } catch (...) {
    }
    try {
      Timer::CallLater(kDefaultBannerMs, this, &MainWindow::NextBanner);
    } catch (...) {
    }
  }
}

void MainWindow::BannerCanvas_Paint(Canvas& /*sender*/, Graphics& g, const std::vector<Rect>& /*areas*/) {
  if (CurrentBannerImage) {
    const Picture& pic = *CurrentBannerImage;
    g.DrawPicture(pic, 0, 0, g.Width(), g.Height(), 0, 0, pic.Width(), pic.Height());
  }
  g.ForeColor = 0xFFFFFF;
  g.DrawRect(0, 0, g.Width(), g.Height());
}
