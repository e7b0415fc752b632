#pragma once

#include <QByteArray>

namespace VelmorTest {

// Whether this program finds the module plugins; false in the copy runWithoutPlugins() starts.
bool pluginsPresent();

// Runs the test function `function` of this program again, from a copy in a folder without
// plugins and with its own data root. True when it passed; its output in `output`.
bool runWithoutPlugins(const char *function, QByteArray *output);

} // namespace VelmorTest
