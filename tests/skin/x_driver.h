// Drives real windows of a test: waits on the main loop, moves and clicks the
// X pointer with xdotool, and reads back window pixels.
#pragma once

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <glibmm/main.h>
#include <glibmm/spawn.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qiv::testing_x {

inline void Pump() {
  auto context = Glib::MainContext::get_default();
  while (context->pending()) context->iteration(false);
}

// Runs the main loop until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeout_ms = 5000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  auto context = Glib::MainContext::get_default();
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    if (!context->iteration(false)) g_usleep(2000);
  }
  return true;
}

// Lets the main loop run for a while.
inline void Idle(int ms) {
  WaitFor([] { return false; }, ms);
}

// Runs xdotool with the arguments and waits for it.
inline void Xdo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  int status = 0;
  Glib::spawn_sync("", argv, Glib::SPAWN_SEARCH_PATH, {}, nullptr, nullptr, &status);
  gdk_display_sync(gdk_display_get_default());
}

inline void MoveTo(int root_x, int root_y) {
  Xdo({"mousemove", "--sync", std::to_string(root_x), std::to_string(root_y)});
}

// Screen position of a point of a window.
inline void RootOf(Gtk::Window& window, int x, int y, int* root_x, int* root_y) {
  int ox = 0, oy = 0;
  window.get_window()->get_origin(ox, oy);
  *root_x = ox + x;
  *root_y = oy + y;
}

// The RGB pixels (0xRRGGBB) of a rectangle of a window, as the X server has them.
inline std::vector<uint32_t> Capture(Gtk::Window& window, int x, int y, int width, int height) {
  gdk_display_sync(gdk_display_get_default());
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window.get_window()->gobj(), x, y, width, height);
  std::vector<uint32_t> out;
  if (!pixbuf) return out;
  const int channels = gdk_pixbuf_get_n_channels(pixbuf), stride = gdk_pixbuf_get_rowstride(pixbuf);
  const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const guchar* p = data + row * stride + col * channels;
      out.push_back(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
    }
  }
  g_object_unref(pixbuf);
  return out;
}

// How many pixels differ in some channel by more than the tolerance.
inline int CountDifferent(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int tolerance = 2) {
  if (a.size() != b.size()) return static_cast<int>(std::max(a.size(), b.size()));
  int different = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int da = (a[i] >> shift) & 0xFF, db = (b[i] >> shift) & 0xFF;
      if (da - db > tolerance || db - da > tolerance) {
        ++different;
        break;
      }
    }
  }
  return different;
}

inline bool SavePng(GdkWindow* window, int x, int y, int width, int height, const std::string& path) {
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(window, x, y, width, height);
  if (!pixbuf) return false;
  const bool ok = gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
  return ok;
}

inline bool SavePng(Gtk::Window& window, int x, int y, int width, int height, const std::string& path) {
  return SavePng(window.get_window()->gobj(), x, y, width, height, path);
}

// What the screen shows, windows on top of each other as the server composed them.
inline bool SaveScreenPng(const std::string& path) {
  GdkWindow* root = gdk_get_default_root_window();
  return SavePng(root, 0, 0, gdk_window_get_width(root), gdk_window_get_height(root), path);
}

}  // namespace qiv::testing_x
