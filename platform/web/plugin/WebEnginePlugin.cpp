// The web engine plugin: pages on QtWebEngine behind WebEngineBackend.

#include "WebEngineBackend.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUuid>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

// The name under which setLinkSchemes() finds its earlier script again.
const QString linkScriptName = QStringLiteral("velmor-link-schemes");

// Runs in a world of its own, out of the page scripts' reach: a navigation the document starts to
// an address of one of the schemes is cancelled and its address, as written, is told through the
// console under a mark the page cannot know. %1: the schemes (JSON array), %2: the mark.
const char linkScript[] = R"JS(
(function () {
    if (typeof navigation === 'undefined')
        return;
    var schemes = %1;
    var mark = '%2';
    navigation.addEventListener('navigate', function (event) {
        var link = event.destination.url;
        var colon = link.indexOf(':');
        if (colon < 1 || schemes.indexOf(link.slice(0, colon).toLowerCase()) < 0 || !event.cancelable)
            return;
        event.preventDefault();
        console.log(mark + (event.userInitiated ? 'L' : 'O') + link);
    });
})();
)JS";

// Hands the engine's navigation requests to the client.
class ClientPage : public QWebEnginePage
{
public:
    // The mark is random for each page. Id128 writes it as 32 hex digits without braces or dashes,
    // so it fits between the script's quotes without escaping.
    ClientPage(WebEnginePageClient *client, QObject *parent)
        : QWebEnginePage(parent)
        , m_client(client)
        , m_linkMark(QUuid::createUuid().toString(QUuid::Id128))
    {
    }

    // From here on navigations are refused and marked console messages dropped, so the client may
    // be destroyed while the engine still winds the page down.
    void detach() { m_client = nullptr; }

    // Replaces the former list. The scripts are copied into documents as these are created, so a
    // document already open keeps the listener it started with.
    void setLinkSchemes(const QStringList &schemes)
    {
        // Inserting a script does not replace one of the same name. With two left in place, both
        // listeners would run and report the same link twice.
        QWebEngineScriptCollection &collection = scripts();
        for (const QWebEngineScript &old : collection.find(linkScriptName))
            collection.remove(old);
        if (schemes.isEmpty())
            return;
        QJsonArray names;
        for (const QString &scheme : schemes)
            names.append(scheme.toLower());
        QWebEngineScript script;
        script.setName(linkScriptName);
        // At document creation the listener is in place before the page's own scripts can start a
        // navigation; running in subframes covers links inside iframes too.
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(QWebEngineScript::ApplicationWorld);
        script.setRunsOnSubFrames(true);
        // Both values go into one arg() call, which fills them in a single pass: a "%2" inside the
        // scheme list would not be taken for the mark's place.
        script.setSourceCode(QString::fromLatin1(linkScript)
                                 .arg(QString::fromUtf8(QJsonDocument(names).toJson(QJsonDocument::Compact)), m_linkMark));
        collection.insert(script);
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int lineNumber,
                                  const QString &sourceID) override
    {
        if (!message.startsWith(m_linkMark)) {
            QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
            return;
        }
        const QStringView rest = QStringView(message).mid(m_linkMark.size());
        // The empty check also protects front() below, which needs at least one character.
        if (rest.isEmpty() || !m_client)
            return;
        using Navigation = WebEnginePageClient::Navigation;
        m_client->pageLinkRequested(rest.mid(1).toString(),
                                    rest.front() == u'L' ? Navigation::LinkClicked : Navigation::Other);
    }

    // The engine waits for this answer, so the client decides at once, within the call. Types
    // without a counterpart, such as redirects and typed addresses, are passed on as Other.
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override
    {
        using Navigation = WebEnginePageClient::Navigation;
        Navigation kind = Navigation::Other;
        switch (type) {
        case NavigationTypeLinkClicked:
            kind = Navigation::LinkClicked;
            break;
        case NavigationTypeFormSubmitted:
            kind = Navigation::FormSubmitted;
            break;
        case NavigationTypeBackForward:
            kind = Navigation::BackForward;
            break;
        case NavigationTypeReload:
            kind = Navigation::Reload;
            break;
        default:
            break;
        }
        return m_client ? m_client->acceptNavigation(url, kind, isMainFrame) : false;
    }

private:
    // Null after detach(), so it is tested before each use.
    WebEnginePageClient *m_client;
    const QString m_linkMark;
};

// Widget and page interface in one object, so deleting it through WebEnginePage also destroys the
// widget. Where both bases have a method of the same name, the override names QWebEngineView
// explicitly; a plain call would run into itself.
class EnginePage : public QWebEngineView, public WebEnginePage
{
public:
    // The page is made without a profile of its own and so uses the default one, which it shares
    // with the other pages.
    EnginePage(QWidget *parent, WebEnginePageClient *client)
        : QWebEngineView(parent)
        , m_page(new ClientPage(client, this))
    {
        QWebEngineSettings *s = m_page->settings();
        // Links with other schemes reach acceptNavigationRequest even when a script starts them;
        // the engine opens none of them itself (the client refuses them).
        s->setUnknownUrlSchemePolicy(QWebEngineSettings::AllowAllUnknownUrlSchemes);
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        setPage(m_page);
        // The lambdas hold the bare client pointer, so the client must outlive this object. With
        // `this` as their context, one disconnect() in the destructor removes them together.
        connect(m_page, &QWebEnginePage::loadingChanged, this, [client](const QWebEngineLoadingInfo &info) {
            client->pageLoadingChanged(info.url(), loading(info.status()), info.errorString(), info.errorCode());
        });
        connect(m_page, &QWebEnginePage::loadProgress, this, [client](int p) { client->pageLoadProgressChanged(p); });
        connect(m_page, &QWebEnginePage::titleChanged, this, [client](const QString &t) { client->pageTitleChanged(t); });
        connect(m_page, &QWebEnginePage::urlChanged, this, [client](const QUrl &u) { client->pageUrlChanged(u); });
        connect(m_page, &QWebEnginePage::scrollPositionChanged, this,
                [client](const QPointF &p) { client->pageScrollPositionChanged(p); });
    }

    ~EnginePage() override
    {
        // The client hears nothing more; the page goes before the view's profile-bound parts.
        disconnect(m_page, nullptr, this, nullptr);
        m_page->detach();
        setPage(nullptr);
        delete m_page;
    }

    QWidget *widget() override { return this; }
    void load(const QUrl &url) override { QWebEngineView::load(url); }
    void setHtml(const QString &html, const QUrl &baseUrl) override { QWebEngineView::setHtml(html, baseUrl); }
    QUrl url() const override { return m_page->url(); }
    QString title() const override { return m_page->title(); }
    bool canGoBack() const override { return m_page->history()->canGoBack(); }
    bool canGoForward() const override { return m_page->history()->canGoForward(); }
    void goBack() override { m_page->triggerAction(QWebEnginePage::Back); }
    void goForward() override { m_page->triggerAction(QWebEnginePage::Forward); }
    void reload() override { m_page->triggerAction(QWebEnginePage::Reload); }
    void stop() override { m_page->triggerAction(QWebEnginePage::Stop); }

    // The script runs in the page's own world, where it sees the page's variables, and not in the
    // one of the link script.
    void runJavaScript(const QString &script, std::function<void(const QVariant &)> done) override
    {
        if (!done) {
            m_page->runJavaScript(script);
            return;
        }
        // The answer arrives later from the engine; the guarded pointer drops it if the page has
        // been deleted meanwhile.
        QPointer<QWebEnginePage> page(m_page);
        m_page->runJavaScript(script, [page, done = std::move(done)](const QVariant &result) {
            if (page)
                done(result);
        });
    }

    // Acts on the shared profile, so the other pages lose their cached files as well.
    void clearHttpCache() override { m_page->profile()->clearHttpCache(); }
    void setZoomFactor(qreal factor) override { QWebEngineView::setZoomFactor(factor); }
    QPointF scrollPosition() const override { return m_page->scrollPosition(); }

    void setLinkSchemes(const QStringList &schemes) override { m_page->setLinkSchemes(schemes); }

    // These are settings of this page alone; other pages keep theirs.
    void setLocalContentAccess(bool fileUrls, bool remoteUrls) override
    {
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, fileUrls);
        m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, remoteUrls);
    }

private:
    static WebEnginePageClient::Loading loading(QWebEngineLoadingInfo::LoadStatus status)
    {
        // Without a default branch the compiler can point out a status added to the enum; a value
        // not handled here is reported as Failed.
        switch (status) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            return WebEnginePageClient::Loading::Started;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            return WebEnginePageClient::Loading::Succeeded;
        case QWebEngineLoadingInfo::LoadStoppedStatus:
            return WebEnginePageClient::Loading::Stopped;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            break;
        }
        return WebEnginePageClient::Loading::Failed;
    }

    ClientPage *m_page;
};

} // namespace

// The IID must equal the one in Q_DECLARE_INTERFACE, or the loaded object cannot be cast to
// WebEngineBackend.
class WebEnginePlugin : public QObject, public WebEngineBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.velmor.WebEngineBackend/1.1")
    Q_INTERFACES(WebEngineBackend)
public:
    // No list of pages is kept here. `parent` is also the widget's Qt parent and would delete it
    // with its other children, so the owner must delete the page before that, as WebEngineView
    // does in its destructor.
    WebEnginePage *createPage(QWidget *parent, WebEnginePageClient *client) override
    {
        return new EnginePage(parent, client);
    }
};

#include "WebEnginePlugin.moc"
