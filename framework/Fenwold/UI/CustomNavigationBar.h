#pragma once

#include "NavigationBar.h"

#include <QPixmap>
#include <QPointer>

class Button;
class ImageView;
class NavigationController;

// A navigation bar with a picture as background, a shadow picture laid on it, and back buttons
// made of pictures stretched sideways (the left cap kept) that carry the title of the bar's item.
// The back buttons act on the bar's navigationController(), which its user sets.
class CustomNavigationBar : public NavigationBar
{
    Q_OBJECT
public:
    static constexpr int maxBackButtonWidth = 160;

    explicit CustomNavigationBar(QWidget *parent = nullptr);
    ~CustomNavigationBar() override;

    // When set, its picture is drawn stretched as the bar's background. The bar owns the view.
    ImageView *navigationBarBackgroundImage() const { return m_background; }
    void setNavigationBarBackgroundImage(ImageView *view);
    void setBackgroundWith(const QPixmap &picture);
    void clearBackground();

    ImageView *barShadowImage() const { return m_shadow; }
    // Takes the current shadow view out of the bar; a given one becomes a child shown on top.
    void setBarShadowImage(ImageView *view);

    NavigationController *navigationController() const { return m_navigationController; }
    void setNavigationController(NavigationController *controller) { m_navigationController = controller; }

    // Pops the top screen when the stack holds more than one, else dismisses the stack.
    void back(QObject *sender = nullptr);
    // A back button of that frame showing the pictures (the highlighted one also when selected).
    Button *imageBackButtonWithHighlightWithFrame(const QPixmap &picture, const QPixmap &highlighted,
                                                  const QRect &frame);
    // A back button as high as the picture, the pictures stretched with the left cap, titled with
    // the bar's current title (setTextOnBackButton).
    Button *backButtonWithHighlightLeftCapWidth(const QPixmap &picture, const QPixmap &highlighted, float capWidth);
    // The button gets the text and the width of the text plus 1.5 x the last cap width, at most 160.
    void setTextOnBackButton(const QString &text, Button *button);
    float backButtonCapWidth() const { return m_capWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<ImageView> m_background;
    QPointer<ImageView> m_shadow;
    QPointer<NavigationController> m_navigationController;
    float m_capWidth = 0;
};
