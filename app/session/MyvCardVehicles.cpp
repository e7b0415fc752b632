/*
 * Keeps a plain, non-owning pointer to the registered chat object, null until set.
 */
#include "MyvCardVehicles.h"

namespace {
MyvCardVehicles *g_chat = nullptr;
}

MyvCardVehicles *MyvCardVehicles::instance()
{
    return g_chat;
}

void MyvCardVehicles::setInstance(MyvCardVehicles *chat)
{
    g_chat = chat;
}
