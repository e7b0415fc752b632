#pragma once

#include "BaseViewController.h"
#include "KZButtonGroup.h"
#include "TextView.h"

#include <QPointer>

class Button;
class Label;
class ScrollView;

// The product feedback form: one of eight categories and a remark of at most 120 characters,
// sent as `qtrAppSuggest`; the form closes with "提交成功". A user without a current vehicle cannot
// submit.
//
// The form also holds the 4S store branch, which the screen never shows: the object choice
// ("4S服务"/"车机和我"), the service choice ("售后"/"销售"), the after-sales and sales grids and the
// thank-you alert. With `type` "4S服务" a submit sends `vehicleComplain` for the current vehicle's
// 4S store (its `authId`, else the setting `operator/complainTarget`).
class FeedBackViewController : public BaseViewController, public KZButtonGroupDelegate, public TextViewDelegate
{
    Q_OBJECT
public:
    static constexpr int maxRemarkLength = 120;
    static constexpr int serviceGroupTag = 1001;
    static constexpr int afterSaleGroupTag = 1002;
    static constexpr int inSaleGroupTag = 1003;
    static constexpr int productGroupTag = 1004;
    static constexpr int objectGroupTag = 1005;

    explicit FeedBackViewController(QObject *parent = nullptr);

    // Category titles of each grid, in button order; a title's code is its position + 1 in the
    // product and sales grids, 101 + position in the after-sales grid.
    static const QStringList &productCategories();
    static const QStringList &afterSaleCategories();
    static const QStringList &inSaleCategories();
    // The code of `title` in the grid of `type` and `complaintTarget`; empty when it has none.
    static QString categoryCode(const QString &type, const QString &complaintTarget, const QString &title);
    // What a submit sends for the session's current vehicle, timed now: `vehicleComplain` for `type`
    // "4S服务" (to the vehicle's 4S store, else the setting operator/complainTarget), else
    // `qtrAppSuggest`; a topic without code leaves its member out. Empty without a current vehicle.
    static QJsonObject submission(const QString &type, const QString &complaintTarget, const QString &catalog,
                                  const QString &content);

    ScrollView *scrollView() const { return m_scrollView; }
    Label *storeName() const { return m_storeName; }
    TextView *complaintDesc() const { return m_complaintDesc; }
    KZButtonGroup *productGroup() const { return m_productGroup; }
    KZButtonGroup *afterSaleGroup() const { return m_afterSaleGroup; }
    KZButtonGroup *inSaleGroup() const { return m_inSaleGroup; }
    KZButtonGroup *objectGroup() const { return m_objectGroup; }
    KZButtonGroup *serviceGroup() const { return m_serviceGroup; }
    Button *submitButton() const { return m_submitButton; }

    QString type() const { return m_type; }
    void setType(const QString &type) { m_type = type; }
    QString catalog() const { return m_catalog; }
    void setCatalog(const QString &catalog) { m_catalog = catalog; }
    QString complaintTarget() const { return m_complaintTarget; }

    void viewDidLoad() override;

    void buttonGroupButtonCheckedAtIndex(KZButtonGroup *group, int index) override;
    bool textViewShouldChangeTextInRangeReplacementText(TextView *textView, int location, int length,
                                                        const QString &text) override;
    // The remark rule of the feedback forms: a change that would make the text longer than
    // maxRemarkLength UTF-16 units is refused, the text is cut to the limit (never inside a
    // character) and the toast "最多只能输入120个汉字" shows. True when the change may go ahead.
    static bool allowRemarkChange(TextView *textView, int location, int length, const QString &text);
    // `text` cut to at most `limit` UTF-16 units, never between the two halves of a character.
    static QString cutRemark(const QString &text, int limit = maxRemarkLength);
    void keyBoardHide();
    void keyboardWillShow();
    void keyboardWillHide();
    void sendMessage();
    // The thank-you alert.
    void showAlert();

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void buildForm();
    KZButtonGroup *makeGrid(const QRect &frame, const QStringList &titles, int columns, int tag);

    QPointer<ScrollView> m_scrollView;
    QPointer<Label> m_storeName;
    QPointer<TextView> m_complaintDesc;
    QPointer<KZButtonGroup> m_productGroup;
    QPointer<KZButtonGroup> m_afterSaleGroup;
    QPointer<KZButtonGroup> m_inSaleGroup;
    QPointer<KZButtonGroup> m_objectGroup;
    QPointer<KZButtonGroup> m_serviceGroup;
    QPointer<Button> m_submitButton;
    QString m_type;
    QString m_catalog;
    QString m_catalogVehicleDeviceApp;
    QString m_catalogAfterSale;
    QString m_catalogInSale;
    QString m_complaintTarget;
    QString m_complaintTarget4sService;
};
