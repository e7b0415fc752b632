#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <array>

// The state of the insurance renewal calculation: the option lists of the five coverages with
// amounts, the rates, the sixteen premiums as the screen shows them, the check boxes, the
// loss-of-use fields and the totals. Premiums are texts; computations read them back with the
// leading integer or decimal of the text, work in single precision and write "%.0f".
class InsuranceQuote
{
public:
    static constexpr int coverageCount = 16;
    static constexpr int optionLists = 5;
    static constexpr int lossFieldLimit = 4;

    InsuranceQuote();

    // The coverage texts in screen order.
    static QStringList coverageNames();
    // Coverage of option list `list` (0 to 4): 0, 2, 3, 5, 6.
    static int coverageOfList(int list);

    const QStringList &keys(int list) const { return m_keys.at(size_t(list)); }
    const QStringList &values(int list) const { return m_values.at(size_t(list)); }
    float param(int n) const { return m_params.at(size_t(n)); } // 1 to 5
    QString premium(int k) const { return m_premiums.at(size_t(k)); }
    QString amount(int list) const { return m_amounts.at(size_t(list)); }
    bool isChecked(int k) const { return m_checked.at(size_t(k)); }
    QString compulsory() const { return m_compulsory; }
    QString commercialTotal() const { return m_commercialTotal; }
    QString grandTotal() const { return m_grandTotal; }
    QString lossAmount() const { return m_lossAmount; }
    QString lossDays() const { return m_lossDays; }

    // A check box changed (as setChecked does on the screen): 5 to 9 recompute 15; then the totals.
    void setChecked(int k, bool checked);
    // The reply's `detail`: option lists, amounts, premiums, rates, compulsory premium, totals.
    void applyReply(const QJsonObject &detail);
    // Row `index` of option list `list` chosen; false when there is no such option.
    bool chooseOption(int list, int index);
    // An edit of the loss-of-use amount (or days) field giving `text`. Answers the text the field
    // shows afterwards: `text`, or its first four characters when longer.
    QString editLossField(bool amountField, const QString &text);

    void recomputeCoverage15(bool decimals = false);
    void total();

    static QString format(float value);

private:
    void recomputeCoverage9();
    QString valueAt(int list, int index) const;

    std::array<QStringList, optionLists> m_keys;
    std::array<QStringList, optionLists> m_values;
    std::array<float, 6> m_params{};
    std::array<QString, coverageCount> m_premiums;
    std::array<QString, optionLists> m_amounts;
    std::array<bool, coverageCount> m_checked{};
    QString m_compulsory;
    QString m_commercialTotal;
    QString m_grandTotal;
    QString m_lossAmount;
    QString m_lossDays;
};
