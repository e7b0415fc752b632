#pragma once

namespace gloox {
class DataForm;
class MUCRoom;
}

// The chat room addition: the owner configuration that makes a multi-user room persistent.
namespace XMPPRoomConfiguration {

inline constexpr const char *kRoomConfigFormType = "http://jabber.org/protocol/muc#roomconfig";

// The submitted form: FORM_TYPE (hidden) and muc#roomconfig_persistentroom "1" (boolean). Owned by
// the caller.
gloox::DataForm *persistentRoomForm();
// Sends the form to the room; the outcome arrives at the room's MUCRoomConfigHandler
// (handleMUCConfigResult with SendRoomConfig).
void ConfigureNewRoom(gloox::MUCRoom *room);

} // namespace XMPPRoomConfiguration
