/*
 * Creates the one shared controller on its first use.
 */
#include "InteractionController.h"

InteractionController &InteractionController::sharedInteractionController()
{
    static InteractionController controller;
    return controller;
}
