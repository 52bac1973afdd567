// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "waylandhandle.h"

#include <QObject>

#include <memory>

struct ext_idle_notification_v1;
struct org_kde_kwin_idle_timeout;

namespace prismora {

class WaylandClient;

// The ends of the notifications' protocol objects (idlewatch.cpp).
void endIdleNotification(ext_idle_notification_v1 *notification);
void endKdeIdleTimeout(org_kde_kwin_idle_timeout *timeout);

// Hears from the compositor when its seat has been idle a given time, and when it is active
// again: through ext-idle-notify-v1 where offered (which respects idle inhibitors, such as a
// video that plays), else KDE's older idle protocol.
class IdleWatch : public QObject
{
    Q_OBJECT
public:
    // On failure (the compositor offers neither protocol, or no seat) returns null and puts one
    // line in `error`.
    static std::unique_ptr<IdleWatch> create(WaylandClient &client, int seconds, QString *error);
    ~IdleWatch() override = default;

signals:
    // The seat has been idle the time asked for.
    void idled();
    // A key, the pointer or a touch woke it.
    void resumed();

private:
    IdleWatch() = default;

    WaylandHandle<ext_idle_notification_v1, endIdleNotification> m_notification;
    WaylandHandle<org_kde_kwin_idle_timeout, endKdeIdleTimeout> m_kdeTimeout;
};

} // namespace prismora
