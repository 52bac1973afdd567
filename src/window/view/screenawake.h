// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusObjectPath>
#include <QObject>

#include <optional>

class QDBusPendingCallWatcher;

namespace prismora {

// Asks the desktop, over the session bus, not to blank or lock the screen for idleness while
// wanted: through the desktop portal's Inhibit (idle) where a portal answers, otherwise through
// the screensaver service's Inhibit; where neither answers, it does nothing and says nothing.
// The request is given back when no longer wanted and at the latest when this object ends; if
// the program dies, the bus drops it with the program's connection.
class ScreenAwake : public QObject
{
    Q_OBJECT
public:
    explicit ScreenAwake(QObject *parent = nullptr);
    // Gives back a request in force, waiting briefly for the bus to take the call.
    ~ScreenAwake() override;

    void setWanted(bool wanted);
    bool isWanted() const { return m_wanted; }
    // Whether a request is in force now.
    bool isHeld() const { return m_portalHandle || m_cookie; }

private:
    void askPortal();
    void askScreenSaver();
    void onPortalReply(QDBusPendingCallWatcher *call);
    void onScreenSaverReply(QDBusPendingCallWatcher *call);
    // Compares what is wanted with what is held, and asks or gives back accordingly.
    void settle();
    void release();

    bool m_wanted = false;
    // Set once neither service answered; cleared when no longer wanted.
    bool m_unanswered = false;
    // The object ends: a release waits for the bus to take it.
    bool m_ending = false;
    // A request on its way, to the portal or to the screensaver service: the answer decides
    // what is held.
    QDBusPendingCallWatcher *m_asking = nullptr;
    bool m_askingPortal = false;
    std::optional<QDBusObjectPath> m_portalHandle;
    std::optional<uint> m_cookie;
};

} // namespace prismora
