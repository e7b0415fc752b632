/*
 * Appends text and mail requests to one list and runs their callbacks only from finish(), in
 * request order. finishedCount doubles as the index of the oldest open request.
 */
#include "FakeComposerKit.h"

void FakeComposerKit::presentText(ViewController *presenter, const QStringList &recipients, const QString &body,
                                  Finished finished)
{
    requests.append(Request{false, presenter, recipients, QString(), body, false, std::move(finished)});
}

void FakeComposerKit::presentMail(ViewController *presenter, const QStringList &to, const QString &subject,
                                  const QString &body, bool isHtml, Finished finished)
{
    requests.append(Request{true, presenter, to, subject, body, isHtml, std::move(finished)});
}

bool FakeComposerKit::finish(Result result)
{
    if (finishedCount >= requests.size())
        return false;
    Finished done = std::move(requests[finishedCount].finished);
    // Advanced before the callback runs, so a nested finish() moves on to the next request.
    ++finishedCount;
    if (done)
        done(result);
    return true;
}
