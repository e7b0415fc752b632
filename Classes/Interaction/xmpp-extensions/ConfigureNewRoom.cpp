/*
 * Builds the configuration form that asks for a persistent room and submits it to a gloox room;
 * for a null room no form is built or sent.
 */
#include "ConfigureNewRoom.h"

#include <gloox/dataform.h>
#include <gloox/mucroom.h>

namespace XMPPRoomConfiguration {

gloox::DataForm *persistentRoomForm()
{
    auto *form = new gloox::DataForm(gloox::TypeSubmit);
    form->addField(gloox::DataFormField::TypeHidden, "FORM_TYPE", kRoomConfigFormType);
    form->addField(gloox::DataFormField::TypeBoolean, "muc#roomconfig_persistentroom", "1");
    return form;
}

void ConfigureNewRoom(gloox::MUCRoom *room)
{
    if (room)
        room->setRoomConfig(persistentRoomForm());
}

} // namespace XMPPRoomConfiguration
