#pragma once

#include <gloox/jid.h>

// A chat screen with one partner: the session stays silent for that partner's messages while such
// a screen is on top of the chat screens' navigation stack.
class ChatPartnerScreen
{
public:
    virtual ~ChatPartnerScreen() = default;
    virtual gloox::JID toJID() const = 0;
};
