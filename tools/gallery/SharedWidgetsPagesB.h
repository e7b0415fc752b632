#pragma once

#include "SharedWidgetsPages.h"

// The photo view, the tab bar, badges, the ring gauge, rich text and phone links.
QList<GalleryPage> sharedWidgetsPagesB();

