/*
 * Builds the movie screen and turns the movie's end, its failure and the button into one signal.
 * loadView() makes the player and lays out picture or notice, bar and button; play() hands it the
 * URL. The player's callback and done() meet in finish(), where m_finished lets the signal out
 * once until the next play(). Without a player the screen still opens and the button still closes
 * it.
 */
#include "MoviePlayerViewController.h"

#include "Button.h"
#include "Label.h"
#include "MediaBackend.h"
#include "MediaModule.h"

#include <QPalette>

namespace {

MoviePlayerViewController::PlayerFactory &factory()
{
    static MoviePlayerViewController::PlayerFactory made;
    return made;
}

// An installed factory has the last word: when it returns null, the backend is not asked.
std::unique_ptr<VideoPlayerBackend> makePlayer(QWidget *parent)
{
    if (factory())
        return factory()(parent);
    MediaBackend *media = MediaModule::backend();
    return media ? media->createVideoPlayer(parent) : nullptr;
}

} // namespace

MoviePlayerViewController::MoviePlayerViewController(const QUrl &contentURL, QObject *parent)
    : ViewController(parent)
    , m_url(contentURL)
{
}

MoviePlayerViewController::~MoviePlayerViewController()
{
    if (m_player)
        m_player->stop();
}

// An empty function brings the backend's player back. The factory is read in loadView(), so a view
// already loaded keeps its player.
void MoviePlayerViewController::setPlayerFactory(PlayerFactory made)
{
    factory() = std::move(made);
}

void MoviePlayerViewController::loadView()
{
    ViewController::loadView();
    QWidget *v = view();
    v->setAutoFillBackground(true);
    QPalette p = v->palette();
    p.setColor(QPalette::Window, Qt::black);
    v->setPalette(p);
    const int w = v->width();

    m_player = makePlayer(v);
    if (QWidget *movie = movieView()) {
        // In a view 568 high the movie starts at 20 + 44 = 64 and gets 568 - 64 = 504.
        movie->setGeometry(0, 20 + barHeight, w, v->height() - 20 - barHeight);
        movie->show();
    } else {
        m_notice = new Label(QStringLiteral("无法播放该视频"), v);
        m_notice->setTextColor(Qt::white);
        m_notice->setTextAlignment(Qt::AlignCenter);
        m_notice->setGeometry(0, 20 + barHeight, w, v->height() - 20 - barHeight);
    }

    m_bar = new QWidget(v);
    m_bar->setObjectName(QStringLiteral("movieBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground, true);
    m_bar->setStyleSheet(QStringLiteral("#movieBar { background: rgba(40, 40, 40, 220); }"));
    m_bar->setGeometry(0, 0, w, 20 + barHeight);
    m_doneButton = new Button(m_bar);
    m_doneButton->setTitle(QStringLiteral("完成"));
    m_doneButton->setTitleColor(Qt::white);
    m_doneButton->setGeometry(5, 20, 60, barHeight);
    connect(m_doneButton, &Button::clicked, this, &MoviePlayerViewController::done);

    if (m_player) {
        QPointer<MoviePlayerViewController> self(this);
        m_player->setFinished([self](bool) {
            if (self)
                self->finish();
        });
    }
}

QWidget *MoviePlayerViewController::movieView() const
{
    return m_player ? m_player->view() : nullptr;
}

void MoviePlayerViewController::play()
{
    view();
    m_finished = false;
    if (m_player)
        m_player->play(m_url, m_repeat == RepeatMode::One);
}

void MoviePlayerViewController::stop()
{
    if (m_player)
        m_player->stop();
}

bool MoviePlayerViewController::isPlaying() const
{
    return m_player && m_player->isPlaying();
}

void MoviePlayerViewController::finish()
{
    stop();
    // The flag is set before the signal goes out, so a slot that calls done() does not announce
    // the end twice.
    if (std::exchange(m_finished, true))
        return;
    emit playbackDidFinish();
}

void MoviePlayerViewController::done()
{
    // A slot of playbackDidFinish may delete this controller, hence the check before dismissing.
    QPointer<MoviePlayerViewController> self(this);
    finish();
    if (self)
        dismissViewController(true);
}
