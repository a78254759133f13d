#pragma once

#include <QSlider>

namespace quillon {

// A slider whose held-click repeat the window can end. A click on the track
// steps at once and then repeats until the release; a modal box opened by that
// step takes the release, so the repeat would go on for ever.
class Slider : public QSlider {
  public:
    using QSlider::QSlider;

    void stopRepeat() {
        setRepeatAction(SliderNoAction);
        // The press arms its repeat after its first step: end it once it has.
        if (pressing_) stopAfterPress_ = true;
    }
    bool repeating() const { return repeatAction() != SliderNoAction; }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressing_ = true;
        stopAfterPress_ = false;
        QSlider::mousePressEvent(event);
        pressing_ = false;
        if (stopAfterPress_) setRepeatAction(SliderNoAction);
    }

  private:
    bool pressing_ = false;
    bool stopAfterPress_ = false;
};

}  // namespace quillon
