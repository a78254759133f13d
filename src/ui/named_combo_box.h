#pragma once

class QComboBox;

// Qt's own accessibility gives a drop-down's current value as its name on
// Linux, so a screen reader says "MP3 (any player)" where the field is
// "Audio file". A drop-down marked here is named by its accessible name, its
// current entry being its value.
namespace quillon {

void NameDropDownByItsCaption(QComboBox* box);

}  // namespace quillon
