// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "idlewatch.h"

#include "ext-idle-notify-v1-client-protocol.h"
#include "kde-idle-client-protocol.h"
#include "waylandclient.h"

namespace prismora {

// Turns the compositor's idle and activity events into the idled and resumed signals. create()
// checks what the client offers, then makes a request through one of two protocols and so fills
// just one of the two handles; these functions end the objects held there. The events reach the
// watch through a raw pointer given as listener data.
void endIdleNotification(ext_idle_notification_v1 *notification)
{
    ext_idle_notification_v1_destroy(notification);
}

// The release request tells the compositor to drop its side too, which destroying the local proxy
// alone would not.
void endKdeIdleTimeout(org_kde_kwin_idle_timeout *timeout)
{
    org_kde_kwin_idle_timeout_release(timeout);
}

std::unique_ptr<IdleWatch> IdleWatch::create(WaylandClient &client, int seconds, QString *error)
{
    if (!client.idleNotifier() && !client.kdeIdle()) {
        *error = QStringLiteral("the Wayland compositor does not tell when the seat is idle "
                                "(it offers neither ext-idle-notify-v1 nor org_kde_kwin_idle)");
        return nullptr;
    }
    if (!client.seat()) {
        *error = QStringLiteral("the Wayland compositor has no seat whose idleness to watch");
        return nullptr;
    }
    std::unique_ptr<IdleWatch> watch(new IdleWatch);
    // At the day --idle allows, 86400 s gives 86,400,000 ms, well within 32 bits; a negative count
    // would wrap to a huge one.
    const auto ms = std::uint32_t(seconds) * 1000u;
    if (client.idleNotifier()) {
        // Static because libwayland keeps the listener's address, not a copy.
        static const ext_idle_notification_v1_listener listener{
            [](void *data, ext_idle_notification_v1 *) {
                emit static_cast<IdleWatch *>(data)->idled();
            },
            [](void *data, ext_idle_notification_v1 *) {
                emit static_cast<IdleWatch *>(data)->resumed();
            },
        };
        watch->m_notification.reset(
            ext_idle_notifier_v1_get_idle_notification(client.idleNotifier(), ms, client.seat()));
        // The watch lives on the heap, so this address stays good when the unique_ptr is returned.
        ext_idle_notification_v1_add_listener(watch->m_notification.get(), &listener, watch.get());
    } else {
        static const org_kde_kwin_idle_timeout_listener listener{
            [](void *data, org_kde_kwin_idle_timeout *) {
                emit static_cast<IdleWatch *>(data)->idled();
            },
            [](void *data, org_kde_kwin_idle_timeout *) {
                emit static_cast<IdleWatch *>(data)->resumed();
            },
        };
        // This protocol takes the seat before the time, the reverse of the other.
        watch->m_kdeTimeout.reset(
            org_kde_kwin_idle_get_idle_timeout(client.kdeIdle(), client.seat(), ms));
        org_kde_kwin_idle_timeout_add_listener(watch->m_kdeTimeout.get(), &listener, watch.get());
    }
    client.flush();
    return watch;
}

} // namespace prismora
