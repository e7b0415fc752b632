/*
 * Listens to the shared source before starting it, so a failure raised inside
 * startUpdatingLocation() is heard too.
 */
#include "PositionLookup.h"

#include <utility>

void PositionLookup::start()
{
    PositionSource &source = PositionSource::instance();
    if (!m_fixes)
        m_fixes = connect(&source, &PositionSource::positionUpdated, this, &PositionLookup::positionUpdated);
    if (!m_failure) {
        m_failure = connect(&source, &PositionSource::updateFailed, this, [this](const KZError &error) {
            // Emptied before the signal goes out, so a handler that calls start() gets a
            // connection of its own.
            disconnect(std::exchange(m_failure, {}));
            emit failed(error);
        });
    }
    source.startUpdatingLocation();
}

void PositionLookup::stop()
{
    disconnect(std::exchange(m_fixes, {}));
    disconnect(std::exchange(m_failure, {}));
}
