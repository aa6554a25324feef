#include "skin/layered_window.h"

#include <gtk/gtk.h>

#include "skin/pixels.h"

namespace qiv {
namespace {

// What a layered window keeps: its finished look and the draw handler that shows it.
struct LayeredState {
  Cairo::RefPtr<Cairo::ImageSurface> look;     // 1x; its alpha gives the shape
  Cairo::RefPtr<Cairo::ImageSurface> look_2x;  // for a window at scale 2, or none
  Cairo::RefPtr<Cairo::Region> shape;
  sigc::connection draw, map;
};

constexpr const char* kStateKey = "qiv-layered-state";

LayeredState& StateOf(Gtk::Window& window) {
  auto* state = static_cast<LayeredState*>(window.get_data(kStateKey));
  if (!state) {
    state = new LayeredState;
    window.set_data(kStateKey, state, [](void* data) {
      auto* s = static_cast<LayeredState*>(data);
      s->draw.disconnect();
      s->map.disconnect();
      delete s;
    });
  }
  return *state;
}

Cairo::RefPtr<Cairo::ImageSurface> ScaledLook(const SkinImage& image, int width, int height, int scale) {
  auto look = CreateScaledSurface(width, height, scale);
  if (image.empty()) return look;
  auto cr = Cairo::Context::create(look);
  cr->scale(static_cast<double>(width) / image.width(), static_cast<double>(height) / image.height());
  cr->set_source(image.surface(scale), 0, 0);
  cr->paint();
  look->flush();
  return look;
}

Cairo::RefPtr<Cairo::Region> ShapeOf(const Cairo::RefPtr<Cairo::ImageSurface>& look) {
  auto region = Cairo::Region::create();
  for (const Rect& r : OpaqueRects(look->get_data(), look->get_width(), look->get_height(), look->get_stride())) {
    region->do_union(Cairo::RectangleInt{r.x, r.y, r.width, r.height});
  }
  return region;
}

// An RGBA visual must be chosen before the window has its X window.
void UseRgbaVisual(Gtk::Window& window) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  GdkScreen* screen = gtk_widget_get_screen(widget);
  GdkVisual* rgba = gdk_screen_get_rgba_visual(screen);
  if (!rgba || !gdk_screen_is_composited(screen) || gtk_widget_get_visual(widget) == rgba) return;
  const bool was_visible = gtk_widget_get_visible(widget);
  if (gtk_widget_get_realized(widget)) {
    gtk_widget_hide(widget);
    gtk_widget_unrealize(widget);
  }
  gtk_widget_set_visual(widget, rgba);
  if (was_visible) gtk_widget_show(widget);
}

void ApplyShape(Gtk::Window& window, const LayeredState& state) {
  window.input_shape_combine_region(state.shape);
  // With translucency the alpha itself shapes the drawing; a bounding shape
  // would only cut the soft edges.
  window.shape_combine_region(IsTranslucent(window) ? Cairo::RefPtr<Cairo::Region>() : state.shape);
}

}  // namespace

void PaintLayeredWindow(Gtk::Window& window, const SkinImage& image, int width, int height) {
  if (width <= 0 || height <= 0) return;
  LayeredState& state = StateOf(window);
  state.look = ScaledLook(image, width, height, 1);
  // The 2x look is only made where the image brings 2x pixels.
  state.look_2x = image.has_2x() ? ScaledLook(image, width, height, 2) : Cairo::RefPtr<Cairo::ImageSurface>();
  UseRgbaVisual(window);
  window.set_decorated(false);
  window.set_app_paintable(true);
  window.set_resizable(false);
  window.set_size_request(width, height);
  window.resize(width, height);
  if (!state.draw.connected()) {
    state.draw = window.signal_draw().connect(
        [&window](const Cairo::RefPtr<Cairo::Context>& cr) {
          auto* s = static_cast<LayeredState*>(window.get_data(kStateKey));
          if (!s || !s->look) return false;
          cr->save();
          cr->set_operator(Cairo::OPERATOR_SOURCE);
          cr->set_source(TargetScale(cr) >= 2 && s->look_2x ? s->look_2x : s->look, 0, 0);
          cr->paint();
          cr->restore();
          return false;  // children are drawn above
        },
        false);
  }
  state.shape = ShapeOf(state.look);
  ApplyShape(window, state);
  if (!state.map.connected()) {
    // A bounding shape given before the window exists on the server is lost
    // on the way; it is given again once the window is mapped.
    state.map = window.signal_map_event().connect(
        [&window](GdkEventAny*) {
          if (auto* s = static_cast<LayeredState*>(window.get_data(kStateKey))) ApplyShape(window, *s);
          return false;
        },
        false);
  }
  window.queue_draw();
}

bool IsTranslucent(const Gtk::Window& window) {
  auto* widget = GTK_WIDGET(const_cast<GtkWindow*>(window.gobj()));
  GdkScreen* screen = gtk_widget_get_screen(widget);
  return gdk_screen_is_composited(screen) && gtk_widget_get_visual(widget) == gdk_screen_get_rgba_visual(screen);
}

}  // namespace qiv
