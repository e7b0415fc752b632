#pragma once

#include "MapAnnotationView.h"
#include "RichTextLabel.h"

class ImageView;
class Label;

// The callout card above a rescue map pin, for an SOSCallOutAnnotation: the name, "地址: …" (or
// "联系人: …" once after chageAddressFrom4S(true)) wrapped at 244, and "电话:…" whose telephone
// numbers are "#1BA7FF" links that dial after the system asks. The card is the stretched
// background picture, 264 wide and 80 plus the address's height tall; touches stay on it.
class SOSCallOutAnnotaionView : public MapAnnotationView, public RichTextLabelDelegate
{
    Q_OBJECT
public:
    static constexpr int kWidth = 264;
    static constexpr int kInitialHeight = 61;
    static constexpr int kAddressWidth = 244;

    SOSCallOutAnnotaionView(MapAnnotation *annotation, const QString &reuseIdentifier, QWidget *parent = nullptr);

    Label *deptName() const { return m_deptName; }
    Label *address() const { return m_address; }
    RichTextLabel *phone() const { return m_phone; }
    ImageView *bgView() const { return m_bgView; }
    bool isFrom4sView() const { return m_isFrom4sView; }

    // The next fill reads "联系人: " in place of "地址: ".
    void chageAddressFrom4S(bool from4s) { m_isFrom4sView = from4s; }
    // Multi-line, without font shrinking, `width` wide and as tall as its wrapped text.
    static void adjustLabelHeight(Label *label, int width);

    // Fills the card from an SOSCallOutAnnotation and sizes it.
    void setAnnotation(MapAnnotation *annotation) override;

    // A telephone link: "电话：" removed, what remains is dialled through "telprompt://".
    bool richTextLabelShouldFollowLink(RichTextLabel *label, const RichTextLink &link) override;

private:
    ImageView *m_bgView = nullptr;
    Label *m_deptName = nullptr;
    Label *m_address = nullptr;
    RichTextLabel *m_phone = nullptr;
    bool m_isFrom4sView = false;
};
