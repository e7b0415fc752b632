#pragma once

#include "BaseViewController.h"
#include "KZImageView.h"
#include "KZUploadRequest.h"
#include "Label.h"
#include "Switch.h"
#include "TableView.h"
#include "XMPPvCardTemp.h"

#include <QPointer>
#include <memory>

class ScrollView;

// "个人档案": the own car-friend profile as others see it — avatar, nickname, gender, signature,
// up to ten album photos and the friend-verification switch — all kept in the own vCard, which
// every change publishes. The guest account and an account whose chat address differs from its
// user name may look but not edit.
class ProfilesViewController : public BaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    enum Tag { kNickName = 409, kSwitch = 410, kPencil = 222 };
    static constexpr int kAlbumDelayMsec = 300;
    static constexpr int kLongPressMsec = 500;
    static constexpr int kUploadSide = 1024;

    explicit ProfilesViewController(QObject *parent = nullptr);
    ~ProfilesViewController() override;

    XMPPvCardTemp vCardTemp() const { return m_vCardTemp; }
    QString selectVehicled() const { return m_selectVehicled; }
    KZImageView *photo() const { return m_photo; }
    Label *nickNameLab() const { return m_nickNameLab; }
    Button *nickNameButton() const { return m_nickNameButton; }
    TableView *tableView() const { return m_tableView; }
    QWidget *headView() const { return m_headView; }
    QWidget *photoAlbum() const { return m_photoAlbum; }
    Switch *switchBtn() const { return m_switchBtn; }
    // The album grid's slot buttons, by tag (the add slot last).
    QList<Button *> albumSlots() const;
    KZUploadRequest *photoUploadRequest() const { return m_photoUploadRequest.get(); }

    // The session's user name is the guest account's.
    static bool isTestAccount();
    // The user part of the own chat address equals the session's user name, letter case included.
    static bool chatIdentityMatches();

    void viewDidLoad() override;
    void refreshUserinfo();
    void refreshVehicle() { refreshUserinfo(); }
    void refreshUserHeader();
    void changeNickNameLabValue();
    void refreshSubscribeAuthSwitch();
    void refreshPhotoAlbum();
    void showMyAlbum();
    // A tap on the avatar: the album's pager, from the first photo, while the profile shows an album.
    void openAlbumPager();
    void btnAction(int tag);
    // A tap on an album slot: a photo goes to the front, the add slot starts an upload.
    void slotTapped(int index);
    void addAlbumPhoto();
    // The upload of a picked picture (cropped to 1024 x 1024, JPEG).
    void uploadPicture(const QImage &picture);
    void deleteImage(int index);
    void chooseGender();

    int tableViewNumberOfRowsInSection(TableView *tableView, int section) override;
    TableViewCell *tableViewCellForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;
    qreal tableViewHeightForHeaderInSection(TableView *tableView, int section) override;
    QWidget *tableViewViewForHeaderInSection(TableView *tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(TableView *tableView, const IndexPath &indexPath) override;

private:
    // The refusal toast of an edit, or empty when the edit may go on.
    static QString editRefusal();
    void publish();
    void layoutPanels(int slotCount);
    int slotCount() const;
    QList<XMPPvCardPhoto> album() const;
    void openEditor(const QString &type);

    XMPPvCardTemp m_vCardTemp;
    QString m_selectVehicled;
    QPointer<ScrollView> m_scrollView;
    QPointer<KZImageView> m_photo;
    QPointer<Label> m_nickNameLab;
    QPointer<QWidget> m_pencil;
    QPointer<Button> m_nickNameButton;
    QPointer<TableView> m_tableView;
    QPointer<QWidget> m_albumCaption;
    QPointer<QWidget> m_headView;
    QPointer<QWidget> m_photoAlbum;
    QPointer<QWidget> m_friendCheck;
    QPointer<Switch> m_switchBtn;
    std::unique_ptr<KZUploadRequest> m_photoUploadRequest;
    int m_albumCount = 0;
};
