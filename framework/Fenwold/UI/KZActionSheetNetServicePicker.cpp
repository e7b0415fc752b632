/*
 * Runs a picker whose rows are fetched on demand. Building the wheel creates the connection and
 * hands it to the caller's init block; the reply comes back through the delegate methods, which
 * store either items or a message and reload the wheel. The wheel then asks this object for its
 * rows again, and m_hasData decides whether it gets the message or the items. Row changes are kept
 * in m_selectedIndex, which is read when the user presses Done.
 */
#include "KZActionSheetNetServicePicker.h"

#include "KZReplyRule.h"
#include "Toast.h"

#include <QJsonDocument>

KZActionSheetNetServicePicker::KZActionSheetNetServicePicker(const QString &title, InitConnectionBlock netConnectionBlock,
                                                             ConnectionFinishBlock finishBlock,
                                                             DisplayColumnBlock displayBlock, QObject *target,
                                                             SuccessAction sucessAction, CancelAction cancelAction,
                                                             QWidget *origin)
    : ActionSheetPicker(target, std::move(sucessAction), std::move(cancelAction), origin)
    , m_initConnection(std::move(netConnectionBlock))
    , m_onConnectionFinish(std::move(finishBlock))
    , m_onDisplayColumn(std::move(displayBlock))
    , m_promptMessage(loadingPrompt())
{
    setTitle(title);
}

KZActionSheetNetServicePicker::KZActionSheetNetServicePicker(const QString &title, InitConnectionBlock netConnectionBlock,
                                                             ConnectionFinishBlock finishBlock,
                                                             DisplayColumnBlock displayBlock, QObject *target,
                                                             SuccessAction action, QWidget *origin)
    : KZActionSheetNetServicePicker(title, std::move(netConnectionBlock), std::move(finishBlock),
                                    std::move(displayBlock), target, std::move(action), CancelAction(), origin)
{
}

// Passes a null target and empty actions, so Done reports through the selected block alone. The
// block is stored in the body because a delegating constructor cannot also initialise members.
KZActionSheetNetServicePicker::KZActionSheetNetServicePicker(const QString &title, InitConnectionBlock netConnectionBlock,
                                                             ConnectionFinishBlock finishBlock,
                                                             DisplayColumnBlock displayBlock, SelectedBlock selected,
                                                             QWidget *origin)
    : KZActionSheetNetServicePicker(title, std::move(netConnectionBlock), std::move(finishBlock),
                                    std::move(displayBlock), nullptr, SuccessAction(), CancelAction(), origin)
{
    m_selectedBlock = std::move(selected);
}

KZActionSheetNetServicePicker::~KZActionSheetNetServicePicker()
{
    // The connection is shared and may outlive the picker in other hands. The delegate is cleared
    // before cancelling, so that nothing the cancel sets off calls back into an object being
    // destroyed.
    if (m_connection) {
        m_connection->setDelegate(nullptr);
        m_connection->cancel();
    }
}

QString KZActionSheetNetServicePicker::loadingPrompt()
{
    return QStringLiteral("正在获取,请稍候...");
}

QString KZActionSheetNetServicePicker::emptyPrompt()
{
    return QStringLiteral("暂无数据");
}

QString KZActionSheetNetServicePicker::failurePrompt()
{
    return QStringLiteral("获取失败,请稍候重试");
}

void KZActionSheetNetServicePicker::setData(const QVariantList &data)
{
    m_data = data;
    // Set for an empty list too: that is what separates "no items" from "no answer yet" and
    // switches the row from promptMessage() to emptyPrompt().
    m_hasData = true;
    reload();
}

void KZActionSheetNetServicePicker::setPromptMessage(const QString &message)
{
    m_promptMessage = message;
    reload();
}

void KZActionSheetNetServicePicker::reload()
{
    // There may be no wheel yet; data or a message set early is simply read when the wheel asks
    // for its rows.
    if (PickerView *wheel = pickerView())
        wheel->reloadAllComponents();
}

QString KZActionSheetNetServicePicker::describe(const QVariant &item)
{
    // Strings, numbers and other values with a text form are used directly. Maps and lists become
    // compact JSON, so a map with id 7 reads {"id":7}; whatever fits neither gives an empty
    // string.
    if (item.canConvert<QString>())
        return item.toString();
    const QJsonValue json = QJsonValue::fromVariant(item);
    if (json.isObject())
        return QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact));
    if (json.isArray())
        return QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact));
    return QString();
}

PickerView *KZActionSheetNetServicePicker::configuredPickerView()
{
    // Without an init block nothing could start the request, so no wheel is built.
    if (!m_initConnection)
        return nullptr;
    PickerView *wheel = makePickerView(this, this);
    // A newly built wheel knows nothing of an earlier choice, so the stored row is put back,
    // without animation.
    wheel->selectRow(m_selectedIndex, 0, false);
    // Building the wheel again reuses what is there: with data set, or a connection already
    // created, no second request is sent. The connection is stored before the block runs, so
    // connection() already returns it if a reply arrives during the call.
    if (!m_hasData && !m_connection) {
        m_connection = std::make_shared<KZHttpConnection>(this, QVariant());
        m_initConnection(m_connection);
    }
    return wheel;
}

int KZActionSheetNetServicePicker::numberOfComponentsInPickerView(PickerView *)
{
    return 1;
}

int KZActionSheetNetServicePicker::pickerViewNumberOfRowsInComponent(PickerView *, int)
{
    // At least one row is reported, so there is a place to show the prompt or the empty text.
    return m_data.isEmpty() ? 1 : int(m_data.size());
}

QString KZActionSheetNetServicePicker::pickerViewTitleForRow(PickerView *, int row, int)
{
    if (!m_hasData)
        return m_promptMessage;
    if (m_data.isEmpty())
        return emptyPrompt();
    // value() gives an invalid QVariant for a row outside the list, where at() would assert.
    const QVariant item = m_data.value(row);
    return m_onDisplayColumn ? m_onDisplayColumn(item) : describe(item);
}

qreal KZActionSheetNetServicePicker::pickerViewWidthForComponent(PickerView *pickerView, int)
{
    return pickerView->width() - 30;
}

void KZActionSheetNetServicePicker::pickerViewDidSelectRow(PickerView *, int row, int)
{
    m_selectedIndex = row;
}

void KZActionSheetNetServicePicker::requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection,
                                                                                 const QJsonValue &reply)
{
    if (KZReplyRule::isSuccess(reply)) {
        if (m_onConnectionFinish)
            setData(m_onConnectionFinish(connection, reply.toObject()));
        return;
    }
    // The server's own text; a reply without one still tells the user something went wrong.
    m_failed = true;
    setPromptMessage(KZReplyRule::failureMessage(reply, KZReplyRule::Message::ResultNoteOnly));
}

void KZActionSheetNetServicePicker::requestHttpConnectionDidFailWithError(KZHttpConnection *, const KZError &)
{
    // The error's details are not used; the row shows a fixed text instead.
    m_failed = true;
    setPromptMessage(failurePrompt());
}

void KZActionSheetNetServicePicker::notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action,
                                                                     QWidget *origin)
{
    if (!m_hasData || m_data.isEmpty()) {
        if (m_failed)
            Toast::showText(m_promptMessage, origin ? origin->window() : nullptr);
        return;
    }
    // The stored index is not checked against the data when it is set. With 3 items and index 5
    // the blocks receive an invalid QVariant instead of reading past the end.
    const QVariant item = (m_selectedIndex >= 0 && m_selectedIndex < m_data.size()) ? m_data.at(m_selectedIndex)
                                                                                     : QVariant();
    // The selected block is caller code and may delete the target. The guard then turns null and
    // the action is skipped, as it is when there was no target to begin with.
    QPointer<QObject> targetGuard(target);
    if (m_selectedBlock)
        m_selectedBlock(item, origin);
    if (targetGuard && targetAnswers(targetGuard.data(), action))
        action(item, origin);
}

void KZActionSheetNetServicePicker::notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action,
                                                                    QWidget *origin)
{
    // Cancelling is reported to the target's action alone; the selected block is not called.
    if (targetAnswers(target, action))
        action(origin);
}
