#pragma once

#include "Vehicle.h"

#include <QList>

// The chat side the session keeps in step: the vehicles listed in the user's own chat vCard
// (`myvCardTemp` of the chat controller). The chat controller implements it and registers itself
// while it lives. With none registered, or before the own vCard has arrived, nothing is published.
class MyvCardVehicles
{
public:
    virtual ~MyvCardVehicles() = default;

    // False until the own vCard has been fetched.
    virtual bool hasMyvCard() const = 0;
    // True when the own vCard already lists exactly these vehicles.
    virtual bool isVehiclesEqualsToVehicles(const QList<VehiclePtr> &vehicles) const = 0;
    // Puts the vehicles into the own vCard (not yet published).
    virtual void setKvdaVehicles(const QList<VehiclePtr> &vehicles) = 0;
    // Publishes the own vCard to the chat server.
    virtual void updateMyvCardIfNeed() = 0;

    // Not owned: the registered object unregisters itself (nullptr) before it goes.
    static MyvCardVehicles *instance();
    static void setInstance(MyvCardVehicles *chat);
};
