#pragma once

#include "BaseViewController.h"
#include "KZButtonGroup.h"
#include "TextView.h"

#include <QPointer>

#include "Label.h"
#include "ScrollView.h"

// "投诉建议": a complaint about the 4S store's after-sales or sales service (`vehicleComplain`) or a
// suggestion about the device and the app (`qtrAppSuggest`): target, service and topic as radio
// groups, and a remark of at most 120 characters. Each topic grid keeps its last choice while the
// target and service change.
class Auto4SFeedBackViewController : public BaseViewController, public KZButtonGroupDelegate, public TextViewDelegate
{
    Q_OBJECT
public:
    enum Tag { TargetTag = 1000, ServiceTag = 1001, AfterSaleTag = 1002, InSaleTag = 1003, DeviceAppTag = 1004,
               DeviceAppLabelTag = 2001 };

    explicit Auto4SFeedBackViewController(QObject *parent = nullptr);


    ScrollView *scrollView() const { return m_scrollView; }
    TextView *complaintDesc() const { return m_complaintDesc; }
    Label *storeName() const { return m_storeName; }
    KZButtonGroup *group(int tag) const;
    QString type() const { return m_type; }
    QString complaintTarget() const { return m_complaintTarget; }
    QString catalog() const { return m_catalog; }

    void viewDidLoad() override;
    void showAlert();
    void sendMessage();
    void keyboardWillShow();
    void keyboardWillHide();
    void keyBoardHide();

    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;
    bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                        const QString &text) override;
    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void buildForm();
    void showStoreTopics();
    int restingExtraHeight() const;
    // The scroll content's height while no keyboard is up: the form's extra room, and at least
    // down to 15 points below the submit button.
    qreal restingContentHeight() const;

    QPointer<ScrollView> m_scrollView;
    int m_formBottom = 0; // the submit button's bottom in the scroll content
    QPointer<TextView> m_complaintDesc;
    QPointer<Label> m_storeName;
    QPointer<Label> m_deviceAppLabel;
    QList<QPointer<KZButtonGroup>> m_groups;
    QString m_type;
    QString m_complaintTarget;
    QString m_complaintTarget4sService;
    QString m_catalog;
    QString m_catalogAfterSale;
    QString m_catalogInSale;
    QString m_catalogVehicleDeviceApp;
};
