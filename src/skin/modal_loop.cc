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
  if (!ended_) {
    loop_ = Glib::MainLoop::create();
    loop_->run();
    loop_.reset();
  }
  window.hide();
  return result_;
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
