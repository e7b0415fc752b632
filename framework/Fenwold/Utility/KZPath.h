#pragma once

#include <QString>

// The application's folders, all under the configured data root (created on first use).
class KZPath
{
public:
    static QString appDocumentDir(); // <root>/Documents
    static QString appCacheDir();    // <root>/Library/Caches
    static QString appTempDir();     // <root>/tmp
};
