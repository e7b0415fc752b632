#pragma once

#include "BaseViewController.h"
#include "Button.h"
#include "TextView.h"
#include "ImageView.h"
#include "Label.h"
#include "UIPlaceHolderTextView.h"

#include <QPixmap>
#include <QPointer>


// The microblog share form: a text of at most 140 characters and an optional picture, sent as
// "addPicWeibo" once the platform's authorisation (kept in the session) is valid; otherwise the
// login page is pushed first.
class WeiboShareViewController : public BaseViewController, public TextViewDelegate
{
    Q_OBJECT
public:
    static constexpr int maxLength = 140;

    explicit WeiboShareViewController(int platformType = 0, QObject *parent = nullptr);

    static QString platformDes(int platformType);
    static QString titleFor(int platformType);
    // Whether replacing `length` characters of a text of `current` characters by `text` keeps it
    // within the limit (a change that only deletes always does).
    static bool acceptsChange(int current, int length, const QString &text);
    static QString remindText(int length);

    int platformType() const { return m_platformType; }
    QString shareContent() const { return m_shareContent; }
    void setShareContent(const QString &content) { m_shareContent = content; }
    QPixmap shareImage() const { return m_shareImage; }
    void setShareImage(const QPixmap &image) { m_shareImage = image; }
    UIPlaceHolderTextView *contentTextView() const { return m_contentTextView; }
    Label *remindLabel() const { return m_remindLabel; }
    ImageView *imageView() const { return m_imageView; }
    // "  分享  " in the navigation bar: attemptShare().
    Button *shareButton() const { return m_shareButton; }

    void viewDidLoad() override;
    bool checkAuthenticate();
    void attemptShare();
    void seePhoto();

    bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                       const QString &text) override;
    void textViewDidChange(TextView *textView) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void share(const QJsonObject &request);

    int m_platformType = 0;
    QString m_shareContent;
    QPixmap m_shareImage;
    QPointer<UIPlaceHolderTextView> m_contentTextView;
    QPointer<Label> m_remindLabel;
    QPointer<ImageView> m_imageView;
    QPointer<Button> m_shareButton;
};
