/*
 * Shows an album as black, zoomable full-width pages, either from images held in memory or from
 * URLs downloaded page by page. The screen is both delegate and datasource of a KZPageView: the
 * page view asks it for the page count and for each page, and reports the current page, which
 * becomes the title. m_vCardMode, fixed by the constructor used, selects the source throughout.
 */
#include "ShowAlbumViewController.h"

#include "AnimateHud.h"
#include "FenwoldImage.h"
#include "KZWebImage.h"
#include "ScreenRegistry.h"
#include "TabBarController.h"
#include "Toast.h"
#include "ZoomablePhotoView.h"

#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

// Arguments: "photos" (QList<QImage>) for array mode, or "vCard" (the vCard's XML text) with
// "albumNumber"; "curNumber" (the first page) for both.
namespace {
// The flag exists only so that its initializer registers the screen during static initialization.
const bool registered = [] {
    ScreenRegistry::registerScreen(u"ShowAlbumViewController"_s,
                                   {u"curNumber"_s, u"vCard"_s, u"albumNumber"_s, u"photos"_s},
                                   [](const QVariantMap &arguments) -> ViewController * {
        const int cur = arguments.value(u"curNumber"_s).toInt();
        // The presence of "vCard" decides the mode, even if "photos" is passed as well. A missing
        // "albumNumber" reads as 0 and gives no pages.
        if (arguments.contains(u"vCard"_s))
            return new ShowAlbumViewController(
                ShowAlbumViewController::albumUrlsOfVCard(arguments.value(u"vCard"_s).toString()),
                arguments.value(u"albumNumber"_s).toInt(), cur);
        return new ShowAlbumViewController(
            std::make_shared<const QList<QImage>>(arguments.value(u"photos"_s).value<QList<QImage>>()), cur);
    });
    return true;
}();
} // namespace

ShowAlbumViewController::ShowAlbumViewController(PhotoList photoArray, int curNumber, QObject *parent)
    : BaseViewController(parent), m_photoArray(photoArray ? std::move(photoArray) : std::make_shared<const QList<QImage>>())
    , m_curNumber(curNumber)
{
}

ShowAlbumViewController::ShowAlbumViewController(const QStringList &albumUrls, int albumNumber, int curNumber,
                                                 QObject *parent)
    : BaseViewController(parent), m_vCardMode(true), m_albumUrls(albumUrls)
    , m_albumNumber(std::clamp(albumNumber, 0, int(albumUrls.size()))), m_curNumber(curNumber)
{
}

QStringList ShowAlbumViewController::albumUrlsOfVCard(const QString &vCardXml)
{
    QStringList urls;
    QXmlStreamReader xml(vCardXml);
    QStringList path;
    // Malformed XML also ends the loop, and the URLs gathered up to then are returned.
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path.append(xml.name().toString().toUpper());
            // Only the last three names count, in any letter case, so VCARD/ALBUM/PHOTO/URL
            // matches while a PHOTO/URL outside ALBUM does not.
            if (path.size() >= 3 && path.mid(path.size() - 3) == QStringList{u"ALBUM"_s, u"PHOTO"_s, u"URL"_s}) {
                urls.append(xml.readElementText().trimmed()); // reads through the end element
                // The end element is already consumed, so the branch below will not see it and the
                // name must be dropped here to keep path in step.
                path.removeLast();
            }
        } else if (token == QXmlStreamReader::EndElement && !path.isEmpty()) {
            path.removeLast();
        }
    }
    return urls;
}

void ShowAlbumViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    QWidget *v = view();
    const int height = std::max(0, visibleHeight());
    m_pageView = new KZPageView(QRectF(0, 0, v->width(), height), v);
    m_pageView->setStyleSheet(u"background: black;"_s);
    m_pageView->setPageDelegate(this);
    m_pageView->setPageDatasource(this);
    m_pageView->show();
    // Comes last so that delegate and datasource are in place when the first page is chosen.
    m_pageView->setDisplayPage(m_curNumber);
}

int ShowAlbumViewController::pagesOfPageView()
{
    return m_vCardMode ? m_albumNumber : int(m_photoArray->size());
}

QWidget *ShowAlbumViewController::pageViewPageAtIndex(KZPageView *pageView, int index)
{
    auto *page = qobject_cast<ZoomablePhotoView *>(pageView->dequeueReusablePage());
    if (!page) {
        page = new ZoomablePhotoView;
        page->setBackgroundColor(Qt::black);
    }
    if (!m_vCardMode) {
        page->setImage(m_photoArray->value(index));
        return page;
    }
    // A reused page may still carry the indicator of an earlier download, so that is removed
    // before a new one is added.
    AnimateHud::hideAllHUDsForView(page, false);
    AnimateHud::showHUDAddedTo(page);
    page->setImage(Fenwold::Image::imageNamed(u"defaultImagePic"_s));
    QPointer<ShowAlbumViewController> self(this);
    QPointer<ZoomablePhotoView> target(page);
    KZWebImage::downloadImageWithUrl(page, m_albumUrls.value(index),
                                     [self, target](QWidget *, const QImage &image, KZImageDownloader *,
                                                    const KZError &error) {
                                         // The download may finish after the page or the screen
                                         // has been destroyed; the guarded pointers are then null
                                         // and the result is dropped.
                                         if (!target || !self)
                                             return;
                                         // On failure the placeholder image stays on the page, and
                                         // the indicator is removed in either case.
                                         if (!error.isNull() || image.isNull())
                                             Toast::showText(failedText(), self->view(), 2000);
                                         else
                                             target->setImage(image);
                                         AnimateHud::hideAllHUDsForView(target, true);
                                     });
    return page;
}

void ShowAlbumViewController::nowPageNumIs(int pageNo)
{
    // pageNo counts from 0, so page 0 of 3 reads "1 / 3".
    setTitle(u"%1 / %2"_s.arg(pageNo + 1).arg(pagesOfPageView()));
}
