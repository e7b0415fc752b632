/*
 * Builds a fixed palette and a fixed font and installs them application-wide, so the look does not
 * follow the desktop. apply() is the step a program calls: it puts the style in place first and
 * then sets the results of palette() and font() over it. Nothing is kept between calls, so both
 * functions build a fresh value each time.
 */
#include "AppAppearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace AppAppearance {

QPalette palette()
{
    // Every role of every group set, so nothing falls back to the desktop's colours.
    const QColor window(0xef, 0xef, 0xef);
    const QColor disabledText(0xbe, 0xbe, 0xbe);
    QPalette p;
    // Active and Inactive get identical colours, so the look does not change when a window loses
    // activation. Only Disabled differs: a disabled field, for instance, has 0xbe grey text on a
    // Base equal to the 0xef window colour, so it blends into the window.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::WindowText, disabled ? disabledText : QColor(Qt::black));
        p.setColor(group, QPalette::Button, window);
        p.setColor(group, QPalette::Light, Qt::white);
        p.setColor(group, QPalette::Midlight, QColor(0xca, 0xca, 0xca));
        p.setColor(group, QPalette::Dark, disabled ? disabledText : QColor(0x9f, 0x9f, 0x9f));
        p.setColor(group, QPalette::Mid, QColor(0xb8, 0xb8, 0xb8));
        p.setColor(group, QPalette::Text, disabled ? disabledText : QColor(Qt::black));
        p.setColor(group, QPalette::BrightText, Qt::white);
        p.setColor(group, QPalette::ButtonText, disabled ? disabledText : QColor(Qt::black));
        p.setColor(group, QPalette::Base, disabled ? window : QColor(Qt::white));
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Shadow, disabled ? QColor(0xb1, 0xb1, 0xb1) : QColor(0x76, 0x76, 0x76));
        p.setColor(group, QPalette::Highlight, disabled ? QColor(0x91, 0x91, 0x91) : QColor(0x30, 0x8c, 0xc6));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Link, Qt::blue);
        p.setColor(group, QPalette::LinkVisited, Qt::magenta);
        p.setColor(group, QPalette::AlternateBase, QColor(0xf7, 0xf7, 0xf7));
        p.setColor(group, QPalette::ToolTipBase, QColor(0xff, 0xff, 0xdc));
        p.setColor(group, QPalette::ToolTipText, Qt::black);
        // Black at alpha 0x80 (128 of 255) is about half transparent; over the white Base it comes
        // out as a middle grey.
        p.setColor(group, QPalette::PlaceholderText, QColor(0, 0, 0, 0x80));
    }
    return p;
}

QFont font()
{
    // The generic sans family (fontconfig's choice, with its fallbacks for Chinese), never the
    // desktop's named font; sizes in pixels, as every screen sets them.
    QFont f(QStringLiteral("Sans Serif"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(defaultFontPixelSize);
    // Setters are called even for Qt's default values: each marks its attribute as explicitly set,
    // so it is kept when Qt merges this font with another.
    f.setWeight(QFont::Normal);
    f.setStyle(QFont::StyleNormal);
    f.setStretch(QFont::Unstretched);
    f.setUnderline(false);
    f.setStrikeOut(false);
    f.setOverline(false);
    f.setFixedPitch(false);
    f.setCapitalization(QFont::MixedCase);
    f.setLetterSpacing(QFont::PercentageSpacing, 100);
    f.setWordSpacing(0);
    f.setKerning(true);
    f.setStyleStrategy(QFont::PreferDefault);
    f.setHintingPreference(QFont::PreferDefaultHinting);
    return f;
}

void apply()
{
    // A style that is already Fusion is left alone. If the factory cannot create it, the present
    // style stays and the palette and font are still applied.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) {
        if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion")))
            QApplication::setStyle(fusion);
    }
    // Without a class name these also drop the desktop's palettes and fonts for single classes.
    QApplication::setPalette(palette());
    QApplication::setFont(font());
}

} // namespace AppAppearance
