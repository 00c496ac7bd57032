#pragma once

#include "platform/Paths.h"

namespace quillbox {

class HotKeys;
class KeyEvents;
class Keychain;
class PasteboardProvider;
class SystemLog;
class Workspace;

/// Everything the program takes from the operating system, handed to the
/// core through constructors. The composition root fills it with the real
/// backend; tests fill it with the fakes.
struct Platform
{
    PasteboardProvider &pasteboards;
    KeyEvents &keyEvents;
    HotKeys &hotKeys;
    Workspace &workspace;
    Keychain &keychain;
    SystemLog &systemLog;
    Paths paths;
};

} // namespace quillbox
