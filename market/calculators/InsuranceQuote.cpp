/*
 * Turns a server reply and the user's later choices into premium texts and totals. applyReply
 * loads the option lists, rates and premiums; chooseOption, editLossField and setChecked each
 * change one input and renew what depends on it. The order matters throughout: a base premium
 * first, then the coverages derived from it, then total(), since each step reads back the text the
 * one before it wrote. A fraction rounded away in one premium is therefore gone for the next step.
 */
#include "InsuranceQuote.h"

#include "FenwoldString.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

int intOf(const QString &text)
{
    return Fenwold::String::intValue(text);
}

float decimalOf(const QString &text)
{
    return float(Fenwold::String::doubleValue(text));
}

// A premium member: text only (anything else leaves the premium empty).
QString textOf(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString();
}

// A rate member: a number or a numeric text.
float rateOf(const QJsonValue &value)
{
    if (value.isDouble())
        return float(value.toDouble());
    return decimalOf(value.toString());
}

// The option to show first on each list and the non-deductible rate of its coverage (0: none).
constexpr int kFirstOption[] = {3, 2, 4, 0, 0};

} // namespace

InsuranceQuote::InsuranceQuote()
{
    m_checked.fill(true);
    // Boxes 7, 8 and 9 start off, so their premiums enter neither coverage 15 nor the totals until
    // they are checked.
    m_checked[7] = m_checked[8] = m_checked[9] = false;
    // The screen checks its boxes once at the start: coverage 15 and the totals become "0".
    recomputeCoverage15();
    total();
}

// A name's position is the coverage number used as index for premiums and check states, so the
// order here cannot change alone. Number 10, for example, is the supplement computed from the
// premium of number 0.
QStringList InsuranceQuote::coverageNames()
{
    return {u"第三者责任险"_s,       u"车辆损失险"_s,     u"驾驶员座位险"_s,       u"乘客座位险"_s,
            u"全车盗抢险"_s,         u"车窗玻璃单独破碎险"_s, u"车身划痕损失险"_s, u"自燃险"_s,
            u"涉水行驶损失险"_s,     u"停驶损失险"_s,     u"第三者责任险不计免赔"_s, u"车损险不计免赔"_s,
            u"驾驶人责任险不计免赔"_s, u"乘客责任险不计免赔"_s, u"盗抢险不计免赔"_s,   u"附加险不计免赔特约险"_s};
}

// Answers -1 outside 0 to 4. The result serves as an array index, so callers check the list number
// first or loop within the range.
int InsuranceQuote::coverageOfList(int list)
{
    constexpr int coverages[] = {0, 2, 3, 5, 6};
    return list >= 0 && list < optionLists ? coverages[list] : -1;
}

// Keeps no decimals: 1234.4 becomes "1234", and later computations start from 1234.
QString InsuranceQuote::format(float value)
{
    return QString::asprintf("%.0f", double(value));
}

// A row past the end gives an empty text, but a list outside 0 to 4 makes std::array::at throw.
QString InsuranceQuote::valueAt(int list, int index) const
{
    return m_values.at(size_t(list)).value(index);
}

void InsuranceQuote::setChecked(int k, bool checked)
{
    // An unchanged box returns early, as nothing that depends on it can differ.
    if (k < 0 || k >= coverageCount || m_checked.at(size_t(k)) == checked)
        return;
    m_checked[size_t(k)] = checked;
    // Coverage 15 has to be renewed before total(), which reads its text.
    if (k >= 5 && k <= 9)
        recomputeCoverage15();
    total();
}

// Sums the checked coverages among 5 to 9 and applies rate 5. With "11.8" for both 5 and 6, the
// others off and a rate of 0.5, decimals gives 23.6 * 0.5 = 11.8, stored as "12"; without it the
// sum is 22 and the result "11". applyReply asks for decimals, the user's changes do not.
void InsuranceQuote::recomputeCoverage15(bool decimals)
{
    float sum = 0;
    for (int k = 5; k <= 9; ++k) {
        if (m_checked.at(size_t(k)))
            sum += decimals ? decimalOf(m_premiums.at(size_t(k))) : float(intOf(m_premiums.at(size_t(k))));
    }
    m_premiums[15] = format(sum * m_params[5]);
}

// Adds the integer part of each checked premium; the compulsory premium enters the grand total
// only. Checked premiums "100" and "50" with a compulsory "950" give "150" and "1100". Only a
// coverage's own box counts: switching off 0 leaves 10 in the sum while box 10 is on.
void InsuranceQuote::total()
{
    float sum = 0;
    for (int k = 0; k < coverageCount; ++k) {
        if (m_checked.at(size_t(k)))
            sum += float(intOf(m_premiums.at(size_t(k))));
    }
    m_commercialTotal = format(sum);
    m_grandTotal = format(sum + float(intOf(m_compulsory)));
}

void InsuranceQuote::recomputeCoverage9()
{
    // The product is formed in int before the rate applies. Four characters per field allow at
    // most 9999 * 9999 = 99980001, which fits. An amount of 200 for 10 days at rate 0.1 gives
    // "200".
    m_premiums[9] = format(float(intOf(m_lossAmount) * intOf(m_lossDays)) * m_params[1]);
}

// A missing or mistyped section reads as an empty object, so its option lists and premium texts
// come out empty rather than keeping those of an earlier reply.
void InsuranceQuote::applyReply(const QJsonObject &detail)
{
    const QJsonObject base = detail.value(u"baseInsurance"_s).toObject();
    const QJsonObject addition = detail.value(u"additionInsurance"_s).toObject();
    const QJsonObject nonComp = detail.value(u"nonCompensationInsurance"_s).toObject();
    // Must stay in the order of coverageOfList: entries 0 to 4 belong to coverages 0, 2, 3, 5 and
    // 6.
    const QJsonValue lists[] = {base.value(u"thirdPartyLiability"_s), base.value(u"driverSeatRisk"_s),
                                base.value(u"passengerSeatRisk"_s), addition.value(u"riskOfBreakage"_s),
                                addition.value(u"bodyScratch"_s)};
    for (int list = 0; list < optionLists; ++list) {
        m_keys[size_t(list)].clear();
        m_values[size_t(list)].clear();
        for (const QJsonValue &pair : lists[list].toObject().value(u"value"_s).toArray()) {
            const QJsonArray option = pair.toArray();
            // A key may be a number or a text, a premium only a text. Both are appended for every
            // pair, so one row index fits both lists.
            m_keys[size_t(list)].append(option.at(0).toVariant().toString());
            m_values[size_t(list)].append(textOf(option.at(1)));
        }
        // A short list leaves the amount and the premium empty.
        m_amounts[size_t(list)] = m_keys[size_t(list)].value(kFirstOption[list]);
        m_premiums[size_t(coverageOfList(list))] = valueAt(list, kFirstOption[list]);
    }
    m_premiums[1] = textOf(base.value(u"vehicleLoss"_s));
    m_premiums[4] = textOf(base.value(u"againstTheft"_s));
    m_premiums[7] = textOf(addition.value(u"combustion"_s));
    m_premiums[8] = textOf(addition.value(u"wadingLoss"_s));
    m_params[1] = rateOf(addition.value(u"stopLoss"_s));
    // With both loss-of-use fields filled, coverage 9 follows the new rate.
    if (!m_lossAmount.isEmpty() && !m_lossDays.isEmpty())
        recomputeCoverage9();
    m_params[2] = rateOf(nonComp.value(u"thirdPartyLiabilityNonComp"_s));
    // Needs premium 0 and rate 2, both set above: "1000" at 0.15 gives "150".
    m_premiums[10] = format(float(intOf(m_premiums[0])) * m_params[2]);
    m_premiums[11] = textOf(nonComp.value(u"vehicleLossNonComp"_s));
    m_params[3] = rateOf(nonComp.value(u"driverSeatRiskNonComp"_s));
    m_premiums[12] = format(float(intOf(m_premiums[2])) * m_params[3]);
    m_params[4] = rateOf(nonComp.value(u"passengerSeatRiskNonComp"_s));
    m_premiums[13] = format(float(intOf(m_premiums[3])) * m_params[4]);
    m_premiums[14] = textOf(nonComp.value(u"againstTheftNonComp"_s));
    m_params[5] = rateOf(nonComp.value(u"additionInsuranceNonComp"_s));
    // Follows rate 5 and coverages 5 to 9, which it reads.
    recomputeCoverage15(true);
    m_compulsory = textOf(detail.value(u"compulInsurance"_s));
    total();
}

// A refused choice leaves the quote untouched. Otherwise the amount and premium of the row are
// taken together, then the dependent coverage and the totals.
bool InsuranceQuote::chooseOption(int list, int index)
{
    if (list < 0 || list >= optionLists || index < 0 || index >= m_keys.at(size_t(list)).size())
        return false;
    const int k = coverageOfList(list);
    m_amounts[size_t(list)] = m_keys.at(size_t(list)).at(index);
    m_premiums[size_t(k)] = valueAt(list, index);
    // Lists 0, 1 and 2 feed the supplements 10, 12 and 13; lists 3 and 4 set coverages 5 and 6,
    // which count towards 15.
    switch (list) {
    case 0:
        m_premiums[10] = format(float(intOf(m_premiums[0])) * m_params[2]);
        break;
    case 1:
        m_premiums[12] = format(float(intOf(m_premiums[2])) * m_params[3]);
        break;
    case 2:
        m_premiums[13] = format(float(intOf(m_premiums[3])) * m_params[4]);
        break;
    default:
        recomputeCoverage15();
        break;
    }
    total();
    return true;
}

QString InsuranceQuote::editLossField(bool amountField, const QString &text)
{
    QString shown = text;
    if (text.size() > lossFieldLimit)
        shown = text.left(lossFieldLimit);
    (amountField ? m_lossAmount : m_lossDays) = shown;
    // While the other field is empty, coverage 9 keeps its former text.
    const QString &other = amountField ? m_lossDays : m_lossAmount;
    // A cut text is recomputed as shown, so premiums and totals agree with the field.
    if (!other.isEmpty())
        recomputeCoverage9();
    recomputeCoverage15();
    total();
    return shown;
}
