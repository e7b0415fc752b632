#pragma once

#include <QString>

// Identifiers of this installation of the app, sent as `imei` by the start-up and login requests.
namespace Fenwold::Device {

// The preferences key that keeps the identifier.
inline constexpr char kGlobalDeviceIdentifierKey[] = "globalDeviceIdentifier";

// A random identifier made on first use and kept in the preferences, so it is stable for one
// installation and says nothing about the hardware. Empty when the preferences cannot keep it.
QString uniqueGlobalDeviceIdentifier();

} // namespace Fenwold::Device
