#pragma once

#include <QtGlobal>

namespace gloox {
class Client;
}

// A part of the chat session that lives on the stream (archive and receipts, vCard module, file
// transfer, ...). setupStream() activates the registered modules in order on every new client.
class InteractionModule
{
public:
    virtual ~InteractionModule() = default;
    // A new gloox client was made for a connection: register handlers on it.
    virtual void activate(gloox::Client *client) { Q_UNUSED(client) }
    // The stream authenticated.
    virtual void streamDidAuthenticate() {}
};
