#pragma once

#include "MapAnnotationView.h"
#include "XMPPvCardTemp.h"

#include <gloox/jid.h>

#include "ActivityIndicatorView.h"
#include "Button.h"
#include "ImageView.h"
#include "KZImageView.h"
#include "Label.h"

#include <QPointer>

// The callout of a selected public vehicle (294 x 80): the owner's avatar, display name and
// signature from his chat vCard, the plate and the vehicle logo. Three faces: a vCard with content
// (tap opens the car-friend detail), an empty vCard ("该车主未开启车友互动功能", no tap, a narrow white
// card), no vCard yet (a spinner). Follows the vCard module while it lives.
class PublicVehicleCalloutAnnotationView : public MapAnnotationView
{
    Q_OBJECT
public:
    static constexpr int kWidth = 294;
    static constexpr int kHeight = 80;

    PublicVehicleCalloutAnnotationView(MapAnnotation *annotation, const QString &reuseIdentifier,
                                       QWidget *parent = nullptr);

    QString userName() const { return m_userName; }
    // The owner's JID: the user name XEP-0106-escaped on the chat domain, resource Brasko. The
    // vCard, the display name and the detail screen all use it.
    gloox::JID ownerJid() const;
    XMPPvCardTemp vCard() const { return m_vCard; }

    KZImageView *headview() const { return m_headview; }
    Label *nameLabel() const { return m_nameLb; }
    Label *signatureLabel() const { return m_signatureLb; }
    Label *vehcileLpno() const { return m_vehcileLpno; }
    KZImageView *icon() const { return m_icon; }
    ImageView *arrow() const { return m_arrow; }
    Label *tipLabel() const { return m_tipLb; }
    Button *backBtn() const { return m_backBtn; }
    ActivityIndicatorView *indicatorView() const { return m_indicatorView; }

    // A PublicVehicleCalloutAnnotation: plate, user name, the owner's profile, the vehicle logo.
    void setAnnotation(MapAnnotation *annotation) override;
    // Asks the vCard module for the owner's vCard (fetched when missing) and shows its face.
    void showUserinfo();
    void resetUIWithInteraction();
    void resetUIWithoutInteraction();
    // Pushes the car-friend detail of the owner onto the chat screens' navigation controller.
    void showChatView();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showvCard();
    void vCardArrived(const gloox::JID &jid, const XMPPvCardTemp &vCard);

    QString m_userName;
    XMPPvCardTemp m_vCard;
    bool m_withInteraction = true;
    QPointer<KZImageView> m_headview;
    QPointer<Label> m_nameLb;
    QPointer<Label> m_signatureLb;
    QPointer<Label> m_vehcileLpno;
    QPointer<KZImageView> m_icon;
    QPointer<ImageView> m_arrow;
    QPointer<Label> m_tipLb;
    QPointer<Button> m_backBtn;
    QPointer<ActivityIndicatorView> m_indicatorView;
};
