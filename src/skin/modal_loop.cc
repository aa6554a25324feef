#include "skin/modal_loop.h"

namespace qiv {

// A window that goes while its run is on ends the run.
ModalLoop::~ModalLoop() {
  if (loop_) loop_->quit();
}

int ModalLoop::Run(Gtk::Window& window) {
  if (!ended_ && !window.get_visible()) {
    window.show();
    window.present();
  }
  // Showing may already have brought the answer.
  Spin(std::nullopt);
  window.hide();
  return result_;
}

int ModalLoop::Run() {
  Spin(std::nullopt);
  return result_;
}

int ModalLoop::RunFor(std::chrono::milliseconds limit) {
  Spin(limit);
  return result_;
}

void ModalLoop::Spin(std::optional<std::chrono::milliseconds> limit) {
  if (ended_) return;
  loop_ = Glib::MainLoop::create();
  sigc::connection timer;
  if (limit) {
    timer = Glib::signal_timeout().connect(
        [loop = loop_] {
          loop->quit();
          return false;
        },
        static_cast<unsigned>(limit->count()));
  }
  loop_->run();
  timer.disconnect();
  loop_.reset();
}

void ModalLoop::End(int result) {
  result_ = result;
  ended_ = true;
  if (loop_) loop_->quit();
}

void ModalLoop::Reset(int result) {
  result_ = result;
  ended_ = false;
}

}  // namespace qiv
