#pragma once

#include "ActionSheetPicker.h"
#include "KZHttpConnection.h"
#include "PickerView.h"

#include <QJsonObject>
#include <QVariantList>

// A one-column wheel in a bottom sheet whose rows come from a server request sent when the picker
// is first shown. While the request runs the only row is promptMessage(); a successful reply's
// items (as the finish block extracts them) become the rows, "暂无数据" when there are none; a
// failure shows its text as the only row. Done reports the item under the band to the selected
// block, then to the target; with no items it reports nothing (after a failure it says so in a
// toast). The picker is its wheel's data source and delegate and its connection's delegate; the
// connection lives as long as the picker.
class KZActionSheetNetServicePicker : public ActionSheetPicker,
                                      public PickerViewDataSource,
                                      public PickerViewDelegate,
                                      public KZHttpConnectionDelegate
{
    Q_OBJECT
public:
    // Sets the connection's parameters and starts its request.
    using InitConnectionBlock = std::function<void(const KZHttpConnectionPtr &connection)>;
    // The row items of a successful reply.
    using ConnectionFinishBlock = std::function<QVariantList(KZHttpConnection *connection, const QJsonObject &reply)>;
    // A row item's text.
    using DisplayColumnBlock = std::function<QString(const QVariant &item)>;
    // (the chosen item, or an invalid QVariant; the origin)
    using SelectedBlock = std::function<void(const QVariant &item, QWidget *origin)>;

    KZActionSheetNetServicePicker(const QString &title, InitConnectionBlock netConnectionBlock,
                                  ConnectionFinishBlock finishBlock, DisplayColumnBlock displayBlock, QObject *target,
                                  SuccessAction sucessAction, CancelAction cancelAction, QWidget *origin);
    KZActionSheetNetServicePicker(const QString &title, InitConnectionBlock netConnectionBlock,
                                  ConnectionFinishBlock finishBlock, DisplayColumnBlock displayBlock, QObject *target,
                                  SuccessAction action, QWidget *origin);
    KZActionSheetNetServicePicker(const QString &title, InitConnectionBlock netConnectionBlock,
                                  ConnectionFinishBlock finishBlock, DisplayColumnBlock displayBlock,
                                  SelectedBlock selected, QWidget *origin);
    ~KZActionSheetNetServicePicker() override;

    static QString loadingPrompt();  // "正在获取,请稍候..."
    static QString emptyPrompt();    // "暂无数据"
    static QString failurePrompt();  // "获取失败,请稍候重试"

    const InitConnectionBlock &initConnection() const { return m_initConnection; }
    const ConnectionFinishBlock &onConnectionFinish() const { return m_onConnectionFinish; }
    const DisplayColumnBlock &onDisplayColumn() const { return m_onDisplayColumn; }
    const SelectedBlock &selectedBlock() const { return m_selectedBlock; }
    void setSelectedBlock(SelectedBlock block) { m_selectedBlock = std::move(block); }

    // The row items; hasData() is false until a successful reply.
    bool hasData() const { return m_hasData; }
    QVariantList data() const { return m_data; }
    void setData(const QVariantList &data);
    int selectedIndex() const { return m_selectedIndex; }
    void setSelectedIndex(int index) { m_selectedIndex = index; }
    QString promptMessage() const { return m_promptMessage; }
    void setPromptMessage(const QString &message);
    // True once the request failed (transport, not JSON, or a reply that is no success).
    bool isFailed() const { return m_failed; }
    KZHttpConnectionPtr connection() const { return m_connection; }

    // Rows as the wheel shows them.
    int numberOfComponentsInPickerView(PickerView *pickerView) override;
    int pickerViewNumberOfRowsInComponent(PickerView *pickerView, int component) override;
    QString pickerViewTitleForRow(PickerView *pickerView, int row, int component) override;
    qreal pickerViewWidthForComponent(PickerView *pickerView, int component) override;
    void pickerViewDidSelectRow(PickerView *pickerView, int row, int component) override;

    void requestHttpConnectionDidFinishWithDictionary(KZHttpConnection *connection, const QJsonValue &reply) override;
    void requestHttpConnectionDidFailWithError(KZHttpConnection *connection, const KZError &error) override;

    // An item's own text when there is no display block.
    static QString describe(const QVariant &item);

protected:
    PickerView *configuredPickerView() override;
    void notifyTargetDidSucceedWithAction(QObject *target, const SuccessAction &action, QWidget *origin) override;
    void notifyTargetDidCancelWithAction(QObject *target, const CancelAction &action, QWidget *origin) override;

private:
    void reload();

    InitConnectionBlock m_initConnection;
    ConnectionFinishBlock m_onConnectionFinish;
    DisplayColumnBlock m_onDisplayColumn;
    SelectedBlock m_selectedBlock;
    QVariantList m_data;
    bool m_hasData = false;
    bool m_failed = false;
    int m_selectedIndex = 0;
    QString m_promptMessage;
    KZHttpConnectionPtr m_connection;
};
