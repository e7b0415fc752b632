#pragma once

#include "Button.h"
#include "Label.h"
#include "ViewController.h"

#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>

class VideoPlayerBackend;

// The platform's full-screen movie player: the movie on black under a dark bar whose "完成" ends
// it. Presented by its caller; "完成", the movie's end or a movie that cannot be played stops it
// and announces playbackDidFinish once; "完成" also dismisses the screen.
class MoviePlayerViewController : public ViewController
{
    Q_OBJECT
public:
    enum class RepeatMode { None, One };
    static constexpr int barHeight = 44;
    using PlayerFactory = std::function<std::unique_ptr<VideoPlayerBackend>(QWidget *parent)>;

    explicit MoviePlayerViewController(const QUrl &contentURL, QObject *parent = nullptr);
    ~MoviePlayerViewController() override;

    QUrl contentURL() const { return m_url; }
    RepeatMode repeatMode() const { return m_repeat; }
    void setRepeatMode(RepeatMode mode) { m_repeat = mode; }

    // Starts the movie (the view is loaded first); without a player the screen says it cannot play.
    void play();
    void stop();
    bool isPlaying() const;
    void done();

    Button *doneButton() const { return m_doneButton; }
    // The movie's picture; null without a player.
    QWidget *movieView() const;
    Label *noticeLabel() const { return m_notice; }

    // The player maker (tests install their own); by default the multimedia plugin's, none when
    // the plugin cannot be opened.
    static void setPlayerFactory(PlayerFactory factory);

    void loadView() override;

signals:
    void playbackDidFinish();

private:
    void finish();

    QUrl m_url;
    RepeatMode m_repeat = RepeatMode::None;
    std::unique_ptr<VideoPlayerBackend> m_player;
    QPointer<QWidget> m_bar;
    QPointer<Button> m_doneButton;
    QPointer<Label> m_notice;
    bool m_finished = false;
};
