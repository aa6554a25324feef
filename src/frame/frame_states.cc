/*
 * Works out the frame window's state as a pure step: ApplyFrameEvent updates FrameFlags in place
 * and returns FrameSteps saying what the window must do, without touching any window itself. Four
 * helpers build the shared step sets for maximise, restore, entering fullscreen and leaving
 * fullscreen. An event that needs no change returns default steps, which keep everything as it is.
 * The caller passes whether the frame is visible and whether a hidden frame can be brought back,
 * then carries out the returned steps.
 */
#include "frame/frame_states.h"

namespace qiv {
namespace {

// Fits the frame to the work area with host layout 0, shows the restore button instead of
// maximise, and redraws the strip for the swapped button.
FrameSteps Maximise(FrameFlags& flags) {
  flags.zoomed = true;
  flags.maximised = true;
  FrameSteps steps;
  steps.geometry = Geometry::kWorkArea;
  steps.restore_button_shown = true;
  steps.host_layout = 0;
  steps.invalidate_strip = true;
  return steps;
}

FrameSteps Restore(FrameFlags& flags) {
  flags.maximised = false;
  flags.zoomed = false;
  FrameSteps steps;
  steps.geometry = Geometry::kRestored;
  steps.host_layout = 0;
  steps.restore_button_shown = false;
  steps.invalidate_strip = true;
  return steps;
}

// Covers the whole screen with host layout 1 and hides the title buttons. maximised is left
// untouched.
FrameSteps EnterFullscreen(FrameFlags& flags) {
  flags.fullscreen = true;
  flags.zoomed = true;
  FrameSteps steps;
  steps.geometry = Geometry::kScreen;
  steps.host_layout = 1;
  steps.title_buttons_shown = false;
  return steps;
}

FrameSteps LeaveFullscreen(FrameFlags& flags) {
  flags.fullscreen = false;
  // Leaving fullscreen always ends maximised, even for a frame that was restored before, and shows
  // the title buttons again.
  FrameSteps steps = Maximise(flags);
  steps.title_buttons_shown = true;
  return steps;
}

}  // namespace

FrameSteps ApplyFrameEvent(FrameFlags& flags, FrameEvent event, bool visible, bool hidden_reachable) {
  FrameSteps steps;
  switch (event) {
    case FrameEvent::kInitialShow:
      steps = Maximise(flags);
      steps.visibility = Visibility::kShow;
      break;
    case FrameEvent::kMaximiseButton:
      // Every button but minimise clears minimised_by_button, so the boss key stops treating the
      // frame as minimised by it.
      flags.minimised_by_button = false;
      steps = Maximise(flags);
      break;
    case FrameEvent::kRestoreButton:
      flags.minimised_by_button = false;
      steps = Restore(flags);
      break;
    case FrameEvent::kDoubleClick:
      // In fullscreen the game covers the whole window; a double-click that
      // still reaches the frame must not leave it half fullscreen, half not.
      if (flags.fullscreen) break;
      steps = flags.zoomed ? Restore(flags) : Maximise(flags);
      break;
    case FrameEvent::kMinimiseButton:
      flags.minimised_by_button = true;
      steps.minimise = true;
      break;
    case FrameEvent::kFullscreenButton:
      flags.minimised_by_button = false;
      // The button only enters fullscreen; a second press does nothing, unlike the hotkey.
      if (!flags.fullscreen) steps = EnterFullscreen(flags);
      break;
    case FrameEvent::kFullscreenHotkey:
      steps = flags.fullscreen ? LeaveFullscreen(flags) : EnterFullscreen(flags);
      break;
    case FrameEvent::kCancelCommand:
      // Escape only leaves fullscreen; otherwise no steps are returned.
      if (flags.fullscreen) steps = LeaveFullscreen(flags);
      break;
    case FrameEvent::kBossButton:
      if (hidden_reachable) {
        steps.visibility = Visibility::kHide;
      } else {
        steps.minimise = true;
      }
      break;
    case FrameEvent::kBossHotkey:
      // After a minimise by button, the boss key brings back the recorded geometry and activates
      // the frame: with maximised true it runs Maximise again, otherwise Restore.
      if (flags.minimised_by_button) {
        flags.minimised_by_button = false;
        steps = flags.maximised ? Maximise(flags) : Restore(flags);
        steps.visibility = Visibility::kShow;
        steps.activate = true;
      } else if (!visible) {
        steps.visibility = Visibility::kShow;
      } else if (hidden_reachable) {
        steps.visibility = Visibility::kHide;
      } else {
        // The key reached us, but need not again (a grab on a Wayland
        // session without the portal's shortcuts): the taskbar brings a
        // minimised frame back.
        steps.minimise = true;
      }
      break;
    case FrameEvent::kToggleVisible:
      if (!visible) {
        steps.visibility = Visibility::kShow;
      } else if (hidden_reachable) {
        steps.visibility = Visibility::kHide;
      } else {
        steps.minimise = true;
      }
      break;
    case FrameEvent::kTrayLeftClick:
      steps.visibility = Visibility::kShow;
      steps.activate = true;
      break;
    case FrameEvent::kSystemRestore:
      // Only a maximised or fullscreen frame needs refitting; the timer event then picks the
      // geometry from the flags.
      steps.start_refit_timer = flags.maximised || flags.fullscreen;
      break;
    case FrameEvent::kRefitTimer:
      // A fullscreen frame brought back from the taskbar returns to the
      // whole screen, not to the work area under a hidden strip.
      if (flags.fullscreen) {
        steps.geometry = Geometry::kScreen;
        steps.host_layout = 1;
      } else if (flags.maximised) {
        steps.geometry = Geometry::kWorkArea;
        steps.host_layout = 0;
        steps.invalidate_strip = true;
      }
      break;
  }
  return steps;
}

}  // namespace qiv
