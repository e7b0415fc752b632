#pragma once

#include <QString>
#include <QUrl>

// The operator's API address: settings api/scheme, api/host and api/port with the fixed path
// /saasapi/saasapi. Only http and https are accepted; any other scheme gives an invalid URL,
// which every request then reports as a network failure.
namespace ApiAddress {

QString path(); // "/saasapi/saasapi"
QUrl url();
QString urlString();
// The server's web pages: scheme, host and port of url() with the path "/saasapi/"; invalid when
// url() is.
QUrl webBase();
QString webBaseString();

} // namespace ApiAddress
