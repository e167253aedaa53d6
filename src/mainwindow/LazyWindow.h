#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <utility>

namespace quelvar {

// A window made at its first need instead of at start: most windows are
// never opened in a session, and making one costs its widgets, its stored
// settings and its bitmaps. `make` builds the window; `handOver` then gives
// it to the windows that use it (it may make other windows in turn). A
// window never made stores nothing when the program ends.
template <class Window>
class LazyWindow {
 public:
  LazyWindow(std::function<std::unique_ptr<Window>()> make, std::function<void(Window&)> handOver = {})
      : make_(std::move(make)), handOver_(std::move(handOver)) {}
  LazyWindow(const LazyWindow&) = delete;
  // The hand-over given after the declaration, for windows that hand
  // themselves to each other whichever is made first.
  void SetHandOver(std::function<void(Window&)> handOver) { handOver_ = std::move(handOver); }
  LazyWindow& operator=(const LazyWindow&) = delete;

  // The window, made now if it was not yet.
  Window& Get() {
    if (!window_) {
      assert(!making_ && "a window's hand-over asked for the window itself");
      making_ = true;
      window_ = make_();
      if (handOver_) handOver_(*window_);
      making_ = false;
    }
    return *window_;
  }
  // The window if it was made, else nothing.
  Window* IfMade() const { return window_.get(); }
  // Ends the window if it was made.
  void Reset() { window_.reset(); }

 private:
  std::function<std::unique_ptr<Window>()> make_;
  std::function<void(Window&)> handOver_;
  std::unique_ptr<Window> window_;
  bool making_ = false;
};

}  // namespace quelvar
