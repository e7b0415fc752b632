#pragma once

#include <QObject>

// The application's audio session: what its sound is for (playing only, or playing while
// recording) and whether it holds the audio hardware.
class AudioSession : public QObject
{
    Q_OBJECT
public:
    enum class Category { Playback, PlayAndRecord };
    Q_ENUM(Category)

    using QObject::QObject;

    static AudioSession &instance();
    static void setInstance(AudioSession *session);

    virtual Category category() const = 0;
    // False when the system refuses.
    virtual bool setCategory(Category category) = 0;
    virtual bool isActive() const = 0;
    virtual bool setActive(bool active) = 0;
};

// The desktop shares its audio devices freely: every request is granted and kept.
class DesktopAudioSession : public AudioSession
{
    Q_OBJECT
public:
    using AudioSession::AudioSession;

    Category category() const override { return m_category; }
    bool setCategory(Category category) override
    {
        m_category = category;
        return true;
    }
    bool isActive() const override { return m_active; }
    bool setActive(bool active) override
    {
        m_active = active;
        return true;
    }

private:
    Category m_category = Category::Playback;
    bool m_active = false;
};
