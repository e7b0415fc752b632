/*
 * Names DesktopAudioSession as the implementation behind the AudioSession service instance.
 */
#include "AudioSession.h"

#include "ServiceSlot.h"

VELMOR_SERVICE_INSTANCE(AudioSession, DesktopAudioSession)
