#pragma once

#include "TextField.h"
#include "TextView.h"

#include <QRect>

// Text-field factories and the keyboard-hide bar. A factory's font is the (bold when asked) system
// font of 14 + offset points; its field shows the clear button while editing and has the
// keyboard-hide bar. A caption that is not empty or blank becomes a left view (a label half the
// field wide, same font offset, always shown); a given right view is always shown.
namespace Fenwold::TextField {

::TextField *textFieldDefaultWithFrame(const QRect &frame);
::TextField *textFieldDefaultWithFrameWithFont(const QRect &frame, int fontOffset);
::TextField *textFieldDefaultWithFrameWithFontWithLabel(const QRect &frame, int fontOffset, const QString &caption);
::TextField *textFieldDefaultWithFrameWithFontWithLabelRightView(const QRect &frame, int fontOffset,
                                                                  const QString &caption, QWidget *rightView);
::TextField *boldTextFieldDefaultWithFrame(const QRect &frame);
::TextField *boldTextFieldDefaultWithFrameWithFont(const QRect &frame, int fontOffset);
::TextField *boldTextFieldDefaultWithFrameWithFontWithLabel(const QRect &frame, int fontOffset, const QString &caption);
::TextField *boldTextFieldDefaultWithFrameWithFontWithLabelRightView(const QRect &frame, int fontOffset,
                                                                      const QString &caption, QWidget *rightView);
::TextField *textFieldDefaultWithFrameWithFontIsBold(const QRect &frame, int fontOffset, bool bold);
// The field takes ownership of `rightView`.
::TextField *textFieldDefaultWithFrameWithFontIsBoldWithLabelRightView(const QRect &frame, int fontOffset, bool bold,
                                                                       const QString &caption, QWidget *rightView);

// Keyboard-hide bar: a 25-point high bar (the picture "topkeyboard", 320 points wide) above the
// keyboard; tapping it ends editing. Off removes whatever accessory view the field had; on installs
// the bar unless the field already has an accessory view.
void setShowAccessoryView(::TextField *field, bool show);
bool isShowAccessoryView(const ::TextField *field);
void initKeyboardHideButton(::TextField *field);
void hideKeyboardByTopButton(::TextField *field);

} // namespace Fenwold::TextField

// The keyboard-hide bar of text views: as for text fields, with the bar as wide as the screen and
// its picture from the application's own resources.
namespace Fenwold::TextView {

void setShowAccessoryView(::TextView *view, bool show);
bool isShowAccessoryView(const ::TextView *view);
void initKeyboardHideButton(::TextView *view);
void hideKeyboardByTopButton(::TextView *view);

} // namespace Fenwold::TextView
