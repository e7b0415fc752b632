#pragma once

#include "KZPlaceHolderTextView.h"

// The share form's text view: a placeholder and the keyboard-hide bar, installed when it first
// takes the focus.
class UIPlaceHolderTextView : public KZPlaceHolderTextView
{
    Q_OBJECT
public:
    explicit UIPlaceHolderTextView(const QRect &frame = QRect(), QWidget *parent = nullptr)
        : KZPlaceHolderTextView(frame, parent)
    {
        setShowAccessoryView(true);
    }
};
