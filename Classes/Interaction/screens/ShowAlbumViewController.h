#pragma once

#include "BaseViewController.h"
#include "KZPageView.h"

#include <QImage>
#include <QPointer>
#include <memory>

// Photos full screen, one page each, swiped sideways; the title reads "n / total". Either over
// a list of pictures the caller holds (array mode) or over the album photos of a vCard, loaded
// by address (vCard mode).
class ShowAlbumViewController : public BaseViewController, public PageViewDelegate, public PageViewDatasource
{
    Q_OBJECT
public:
    using PhotoList = std::shared_ptr<const QList<QImage>>;

    // Array mode; the list is shared with the caller.
    ShowAlbumViewController(PhotoList photoArray, int curNumber, QObject *parent = nullptr);
    // vCard mode: the addresses of the album photos (ALBUM/PHOTO/URL), at most `albumNumber` paged.
    ShowAlbumViewController(const QStringList &albumUrls, int albumNumber, int curNumber, QObject *parent = nullptr);

    static ShowAlbumViewController *initWithPhotoArrayCurNumber(PhotoList photoArray, int curNumber)
    {
        return new ShowAlbumViewController(std::move(photoArray), curNumber);
    }
    // The photo addresses of a vCard's ALBUM, in album order.
    static QStringList albumUrlsOfVCard(const QString &vCardXml);
    static QString failedText() { return QStringLiteral("下载图片失败"); }

    bool isVCardMode() const { return m_vCardMode; }
    int albumNumber() const { return m_albumNumber; }
    int curNumber() const { return m_curNumber; }
    KZPageView *pageView() const { return m_pageView; }

    void viewDidLoad() override;

    int pagesOfPageView() override;
    QWidget *pageViewPageAtIndex(KZPageView *pageView, int index) override;
    void pageViewNeedMorePages() override {}
    void nowPageNumIs(int pageNo) override;

private:
    bool m_vCardMode = false;
    PhotoList m_photoArray;
    QStringList m_albumUrls;
    int m_albumNumber = 0;
    int m_curNumber = 0;
    QPointer<KZPageView> m_pageView;
};
