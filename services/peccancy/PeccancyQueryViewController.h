#pragma once

#include "BaseViewController.h"
#include "PeccancyPickerSheets.h"
#include "TableView.h"
#include "TextField.h"
#include "WebView.h"

#include <QJsonObject>
#include <QPointer>
#include <QVariantMap>
#include <optional>

class ClockAnimation;

namespace PeccancyTag {
constexpr int kCityList = 1005;
constexpr int kVersion = 1006;
constexpr int kQuery = 1007;
constexpr int kStoredRecord = 1008;
constexpr int kSaveRecord = 1009;
} // namespace PeccancyTag

// The violation query: a short form (the vehicle's city, its plate and, as the city requires, the
// engine number and the VIN) prefilled from the current vehicle and the violation city cache,
// checked, sent as `vehiclePeccQueryFor4S`, answered by the records screen; a successful query
// with an identifier is saved on the server. Creating the screen checks the city cache against
// the violation service (queryCityList); each answer rebuilds the form.
class PeccancyQueryViewController : public BaseViewController,
                                    public TableViewDataSource,
                                    public TableViewDelegate,
                                    public TextFieldDelegate,
                                    public CityPickerDelegate,
                                    public VehicleTypePickerDelegate
{
    Q_OBJECT
public:
    enum FieldTag { CityField = 1000, TypeField = 1001, PlateField = 1002, VinField = 1003, EngineField = 1004 };
    static constexpr int rowHeight = 40;
    static constexpr int footerHeight = 55;
    static constexpr int headerHeight = 40;
    static constexpr int keyboardShift = -50;
    static constexpr int recordsDelayMs = 500;

    explicit PeccancyQueryViewController(QObject *parent = nullptr);
    ~PeccancyQueryViewController() override;

    // The form state; none until the first rebuild.
    const std::optional<QVariantMap> &queryHistory() const { return m_queryHistory; }
    QVariant cityId() const { return m_cityId; }
    QString plistPath() const { return m_plistPath; }
    QString hisDataPath() const { return m_hisDataPath; }
    TableView *tableView() const { return m_tableView; }
    Button *queryButton() const { return m_queryButton; }
    PeccancyCityPickerSheet *cityPickerSheet() const { return m_cityPickerSheet; }
    PeccancyVehicleTypePickerSheet *typePickerSheet() const { return m_typePickerSheet; }
    // The form's field with this tag, null when the form does not show it.
    TextField *fieldWithTag(int tag) const;
    // The first character of the city's plate code followed by the typed plate.
    QString fullPlate() const;

    // The per-user history file: Documents/peccancyHis_<user id>.dict.
    static QString historyFilePath(const QString &userId);

    // Fetches the city list into an empty cache, else asks for the list's version.
    void queryCityList();
    // Rebuilds the form state from the history file, else from the cache and the current vehicle.
    void refresh();
    // Rows of the form: 2, 3 or 4.
    int needVinAndEin() const;
    void doQuery();
    // Asks the server for the vehicle's stored query and repeats it on the violation service.
    void queryPeccOperRecord();
    void goToRecordsview(const QJsonObject &records);

    // The keyboard is about to show or hide (Keyboard's announcements): the form slides up by 50
    // points or back, in 0.3 s.
    void keyboardWillShow();
    void keyboardWillHide();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void onVehicleChoiced(const Notification &notification) override;

    void connectionSuccessedWithDictionary(KZHttpConnection *connection, const QJsonObject &reply) override;
    void connectionFailedWithError(KZHttpConnection *connection, const KZError &error) override;

    int numberOfSectionsInTableView(TableView *tableView) override;
    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    QString tableViewTitleForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    qreal tableViewHeightForFooterInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForFooterInSection(TableView *tableView, int section) override;

    bool textFieldShouldBeginEditing(TextField *textField) override;
    void textFieldDidBeginEditing(TextField *textField) override;
    void textFieldDidEndEditing(TextField *textField) override;
    bool textFieldShouldReturn(TextField *textField) override;

    void cityPickerSelectCity(PeccancyCityPickerSheet *sheet, const QVariantMap &city) override;
    void typePickerSelectType(PeccancyVehicleTypePickerSheet *sheet, const QVariantMap &type) override;

private:
    void cityListAnswered(const QVariantMap &reply);
    void versionAnswered(const QVariantMap &reply);
    void queryAnswered(const QJsonObject &reply);
    void saveQuery();
    void reloadForm();
    void offerToAddVehicle();
    void resignFocusField();
    void slideForm(int y);
    bool showsVinField() const;
    bool showsEngineField() const;
    QString formText(const QString &key) const;
    void setFormValue(const QString &key, const QVariant &value);
    static std::optional<QVariantMap> readHistoryFile(const QString &path);

    std::optional<QVariantMap> m_queryHistory;
    QVariant m_cityId;
    QString m_plistPath;
    QString m_hisDataPath;
    QPointer<TextField> m_curFocusTextField;
    QPointer<TableView> m_tableView;
    QPointer<Button> m_queryButton;
    QPointer<PeccancyCityPickerSheet> m_cityPickerSheet;
    QPointer<PeccancyVehicleTypePickerSheet> m_typePickerSheet;
    QPointer<ClockAnimation> m_slide;
    bool m_reloading = false;
};

// The partner insurer's violation query page (setting violation/partnerQueryUrl) in a web view,
// with the progress display while a page loads and no message when it fails.
class RuriDoPeccancyViewController : public BaseViewController, public WebViewDelegate
{
    Q_OBJECT
public:
    explicit RuriDoPeccancyViewController(QObject *parent = nullptr);
    ~RuriDoPeccancyViewController() override;

    WebView *webView() const { return m_webView; }
    // The configured page when it is an http or https address; invalid otherwise.
    static QUrl partnerPageAddress();

    void viewDidLoad() override;
    void webViewDidStartLoad(WebView *webView) override;
    void webViewDidFinishLoad(WebView *webView) override;
    void webViewDidFailLoadWithError(WebView *webView, const KZError &error) override;

private:
    void endLoading();

    QPointer<WebView> m_webView;
    bool m_loading = false;
};
