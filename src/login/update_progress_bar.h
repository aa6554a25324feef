#pragma once

#include <gtkmm/drawingarea.h>

#include <cstdint>
#include <string>

namespace qiv {

// Whole percent of a download, 0 to 100; 0 while the total is unknown.
int DownloadPercent(std::uint64_t bytes, std::uint64_t total);

// A slim bar in the login artwork's gold that shows how far the new build's
// download has come, with the percent beside its caption.
class UpdateProgressBar : public Gtk::DrawingArea {
 public:
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 46;

  UpdateProgressBar();
  void SetProgress(std::uint64_t bytes, std::uint64_t total);
  int percent() const { return percent_; }
  std::string Caption() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  int percent_ = 0;
};

}  // namespace qiv
