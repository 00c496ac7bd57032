#pragma once

namespace quillbox {

class LoginItem;
class VXPrefs;

/// The start-at-login switch of the preferences window. "startAtLogin"
/// mirrors the system's registration: the switch shows what the system
/// holds when the window opens, and a change that the system refuses puts
/// the switch back and stores nothing. Nothing here writes the file; the
/// window's close does.
class StartAtLogin
{
public:
    /// Both outlive this.
    StartAtLogin(LoginItem &item, VXPrefs &prefs);

    /// The window opens: stores and answers the registration the system holds.
    bool display();
    /// The user switched to \a on: registers or unregisters, and answers
    /// what the switch shows now.
    bool changed(bool on);

private:
    LoginItem &m_item;
    VXPrefs &m_prefs;
};

} // namespace quillbox
