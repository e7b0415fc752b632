/*
 * Hands requests to send a file or resend a message to whichever handler is installed. Both
 * handlers live in function-local statics made at first use, so a setter may run even during
 * static initialisation.
 */
#include "ChatFileSending.h"

namespace ChatFileSending {
namespace {
ResendHandler &resendHandler()
{
    static ResendHandler handler;
    return handler;
}
SendFileHandler &sendFileHandler()
{
    static SendFileHandler handler;
    return handler;
}
} // namespace

void setResendHandler(ResendHandler handler)
{
    resendHandler() = std::move(handler);
}

void setSendFileHandler(SendFileHandler handler)
{
    sendFileHandler() = std::move(handler);
}

void reSendMessage(const ArchivedMessagePtr &record)
{
    if (record && resendHandler())
        resendHandler()(record);
}

void sendFileWithfileInfo(const FileInfo &file)
{
    if (sendFileHandler())
        sendFileHandler()(file);
}

} // namespace ChatFileSending
