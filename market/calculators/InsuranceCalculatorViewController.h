/*
 * Holds the state of the renewal calculator screen and the models of the insurer list it can
 * offer. Premiums, check states and totals sit in one InsuranceQuote member, while the widgets are
 * found through three hashes, one each for labels, fields and check boxes. Edits arrive through
 * the text field and action sheet delegate methods, server answers through the two connection
 * callbacks. The hashes hold QPointers, so a destroyed widget reads as null instead of dangling.
 */
#pragma once

#include "ActionSheet.h"
#include "BaseViewController.h"
#include "DetailReply.h"
#include "InsuranceQuote.h"
#include "TextField.h"

#include <QHash>
#include <QPointer>
#include <optional>

#include "KZCheckButton.h"
#include "Label.h"
#include "ScrollView.h"

struct insuranceData : KZModel
{
    QString insuranceName;
    QString insuranceUrl;

    static const FieldTable<insuranceData> &fields();
};

struct appInsuranceCompanyListDetail : KZModel
{
    QList<insuranceData> dataList;

    static const FieldTable<appInsuranceCompanyListDetail> &fields();
};

// Passes itself as the first template argument, which lets the base work with the concrete reply
// type; the second is the type of the detail part.
struct appInsuranceCompanyList : DetailReply<appInsuranceCompanyList, appInsuranceCompanyListDetail> {};

// "续保计算": registration date, seats and price give the standard premiums of sixteen coverages;
// check boxes, five amount choices and the loss-of-use amount and days keep the commercial and
// grand totals up to date. With insurers offering online quotes, "保险报价" opens one's page
// (registry "OnlineInsureDetailViewController" with the argument "url").
class InsuranceCalculatorViewController : public BaseViewController, public TextFieldDelegate, public ActionSheetDelegate
{
    Q_OBJECT
public:
    // Two distinct values, because one pair of connection callbacks serves the whole controller.
    enum RequestTag { CalculationTag = 0x10000, InsurerListTag = 0x10001 };
    enum ViewTag {
        SeatFieldTag = 100,
        PriceFieldTag = 101,
        LossAmountFieldTag = 102,
        LossDaysFieldTag = 103,
        // This base and the next lie 100 apart, so adding a coverage number keeps each range
        // separate: 200 to 215 and 300 to 315 for sixteen coverages.
        CheckTagBase = 200,
        PremiumTagBase = 300,
        CompulsoryTag = 400,
        CommercialTotalTag = 401,
        GrandTotalTag = 402,
        DateTag = 500,
        // Starts right after DateTag; adding a list number 0 to 4 gives 501 to 505.
        AmountTagBase = 501,
    };
    static constexpr int contentHeight = 1050;
    static constexpr int keyboardContentHeight = 1100;

    explicit InsuranceCalculatorViewController(QObject *parent = nullptr);

    // A reference into the controller: it follows later changes and must not be kept beyond the
    // controller's life.
    const InsuranceQuote &quote() const { return m_quote; }
    QString countSeat() const { return m_countSeat; }
    ::Label *labelWithTag(int tag) const { return m_labels.value(tag); }
    // Null both for a tag without an entry and for a field already destroyed, so test the result
    // before use.
    TextField *fieldWithTag(int tag) const { return m_fields.value(tag); }
    // Looks up k as passed, without adding CheckTagBase.
    KZCheckButton *checkBox(int k) const { return m_checks.value(k); }
    ScrollView *scrollView() const { return m_scrollView; }
    const QList<insuranceData> &mData() const { return m_mData; }
    ActionSheet *insuranceCompanySheet() const { return m_insuranceCompanySheet; }

    void viewDidLoad() override;
    void getData();
    void caculate();
    void selectDate();
    void showDate(const QDateTime &date);
    // The amount choice of option list `list` (0 to 4): the picker, and choosing `index`.
    void selectAmount(int list);
    void amountChosen(int list, int index);
    void seatChosen(int index);
    void buttonChecked(int k);
    void closeAllInput();
    void showCompanyList();

    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField *textField, int location, int length,
                                                                const QString &string) override;
    void actionSheetClickedButtonAtIndex(ActionSheet *actionSheet, int buttonIndex) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

private:
    void buildForm();
    void render();
    ::Label *addLabel(QWidget *row, const QRect &frame, const QString &text, int tag = 0, bool money = false);
    TextField *addField(QWidget *row, const QRect &frame, const QString &placeholder, int tag);

    InsuranceQuote m_quote;
    QString m_countSeat;
    QPointer<ScrollView> m_scrollView;
    QPointer<TextField> m_curTextField;
    QHash<int, QPointer<::Label>> m_labels;
    QHash<int, QPointer<TextField>> m_fields;
    QHash<int, QPointer<KZCheckButton>> m_checks;
    QList<insuranceData> m_mData;
    // The optional keeps "not used yet" apart from an empty list. As a list separate from m_mData,
    // it stays as it is when m_mData is replaced.
    std::optional<QList<insuranceData>> m_sheetInsurers; // the insurers of the sheet, from its first use
    QPointer<ActionSheet> m_insuranceCompanySheet;
};
