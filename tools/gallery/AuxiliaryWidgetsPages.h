#pragma once

#include "SharedWidgetsPages.h"

// The chat tab bar, the connection indicator, the tab strip and step bar, the stars, the gearbox
// cell and the plate input.
QList<GalleryPage> auxiliaryWidgetsPages();
