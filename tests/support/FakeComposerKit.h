#pragma once

#include "ComposerKit.h"

#include <QList>
#include <QPointer>

// Records what was asked of the composers and finishes a request when the test says so. Nothing
// is presented.
class FakeComposerKit : public ComposerKit
{
    Q_OBJECT
public:
    struct Request
    {
        bool mail = false;
        QPointer<ViewController> presenter;
        QStringList recipients;
        QString subject;
        QString body;
        bool isHtml = false;
        Finished finished;
    };

    FakeComposerKit() { ComposerKit::setInstance(this); }
    ~FakeComposerKit() override { ComposerKit::setInstance(nullptr); }

    bool hasTextComposer() const override { return textAvailable; }
    bool hasMailComposer() const override { return mailAvailable; }
    void presentText(ViewController *presenter, const QStringList &recipients, const QString &body,
                     Finished finished) override;
    void presentMail(ViewController *presenter, const QStringList &to, const QString &subject, const QString &body,
                     bool isHtml, Finished finished) override;

    // Finishes the oldest open request; false when none is open.
    bool finish(Result result);

    bool textAvailable = true;
    bool mailAvailable = true;
    QList<Request> requests; // every request, finished ones included
    int finishedCount = 0;
};
