// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screenawake.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace prismora {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Reason = QStringLiteral("Showing rosettes full screen");
// The portal's flag for "do not go idle".
constexpr uint InhibitIdle = 8;
// How long the end of the program waits for the bus to take the release.
constexpr int ReleaseWaitMs = 500;

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

ScreenAwake::ScreenAwake(QObject *parent) : QObject(parent) {}

ScreenAwake::~ScreenAwake()
{
    m_wanted = false;
    m_ending = true;
    // A request still on its way is given back as soon as its answer is in.
    if (QDBusPendingCallWatcher *asking = m_asking) {
        asking->waitForFinished();
        m_askingPortal ? onPortalReply(asking) : onScreenSaverReply(asking);
    }
    release();
}

void ScreenAwake::setWanted(bool wanted)
{
    // Where no service answered, asking again waits until it is wanted anew.
    if (!wanted)
        m_unanswered = false;
    m_wanted = wanted;
    settle();
}

void ScreenAwake::settle()
{
    if (m_asking)
        return; // decided when the answer comes
    if (m_wanted && !isHeld() && !m_unanswered)
        askPortal();
    else if (!m_wanted && isHeld())
        release();
}

void ScreenAwake::askPortal()
{
    if (!bus().isConnected()) {
        m_unanswered = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, QStringLiteral("org.freedesktop.portal.Inhibit"),
        QStringLiteral("Inhibit"));
    call << QString() << QVariantMap{{QStringLiteral("reason"), Reason}} << InhibitIdle;
    m_asking = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    m_askingPortal = true;
    connect(m_asking, &QDBusPendingCallWatcher::finished, this, &ScreenAwake::onPortalReply);
}

void ScreenAwake::askScreenSaver()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        ScreenSaverService, ScreenSaverPath, ScreenSaverService, QStringLiteral("Inhibit"));
    call << QStringLiteral("prismora") << Reason;
    m_asking = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    m_askingPortal = false;
    connect(m_asking, &QDBusPendingCallWatcher::finished, this, &ScreenAwake::onScreenSaverReply);
}

void ScreenAwake::onPortalReply(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    m_asking = nullptr;
    const QDBusPendingReply<QDBusObjectPath> reply = *call;
    if (reply.isError()) {
        if (m_wanted)
            askScreenSaver();
        return;
    }
    m_portalHandle = reply.value();
    settle();
}

void ScreenAwake::onScreenSaverReply(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    m_asking = nullptr;
    const QDBusPendingReply<uint> reply = *call;
    // Neither service answers: the desktop has nothing to keep awake, or keeps it on its own.
    if (reply.isError()) {
        m_unanswered = true;
        return;
    }
    m_cookie = reply.value();
    settle();
}

void ScreenAwake::release()
{
    QDBusMessage call;
    if (m_portalHandle)
        call = QDBusMessage::createMethodCall(PortalService, m_portalHandle->path(),
                                              QStringLiteral("org.freedesktop.portal.Request"),
                                              QStringLiteral("Close"));
    else if (m_cookie)
        (call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                               ScreenSaverService, QStringLiteral("UnInhibit")))
            << *m_cookie;
    else
        return;
    m_portalHandle.reset();
    m_cookie.reset();
    if (m_ending)
        bus().call(call, QDBus::Block, ReleaseWaitMs);
    else
        bus().asyncCall(call);
}

} // namespace prismora
