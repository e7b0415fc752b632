#pragma once

#include <QString>

// The first-launch guide. The launch path shows none: tryShowGuide() does nothing. The guide's
// pages are not built; only the record that it was seen, for the running version, is kept.
class GuideViewManager
{
public:
    static void tryShowGuide() {}
    // The preference key of the running version: "guide_<short version>".
    static QString guideKey();
    // Records that the guide was seen ("1" under guideKey()), written to storage at once.
    static void markSeen();
};
