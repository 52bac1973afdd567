// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screenawake.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QEvent>
#include <QVariantMap>
#include <QWidget>
#include <QWindow>

namespace prismora {

namespace {

const QString PortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString PortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString ScreenSaverService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString Reason = QStringLiteral("Showing rosettes full screen");
// The portal's flag for "do not go idle".
constexpr uint InhibitIdle = 8;

QDBusConnection bus()
{
    return QDBusConnection::sessionBus();
}

} // namespace

ScreenAwake::ScreenAwake(QObject *parent) : QObject(parent)
{
    m_patience.setSingleShot(true);
    m_patience.setInterval(PatienceMs);
    connect(&m_patience, &QTimer::timeout, this, &ScreenAwake::passOver);
    if (!bus().isConnected())
        return;
    m_services = new QDBusServiceWatcher(PortalService, bus(),
                                         QDBusServiceWatcher::WatchForOwnerChange, this);
    m_services->addWatchedService(ScreenSaverService);
    connect(m_services, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &ScreenAwake::onOwnerChanged);
    learnOwner(PortalService);
    learnOwner(ScreenSaverService);
}

// Asked before any grant, so the bus's answer comes before any service's.
void ScreenAwake::learnOwner(const QString &name)
{
    auto *asking = new QDBusPendingCallWatcher(
        bus().interface()->asyncCall(QStringLiteral("GetNameOwner"), name), this);
    connect(asking, &QDBusPendingCallWatcher::finished, this,
            [this, name](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                if (reply.type() == QDBusMessage::ReplyMessage && !m_owners.contains(name) &&
                    !reply.arguments().isEmpty())
                    m_owners.insert(name, reply.arguments().constFirst().toString());
            });
}

// Calls still out are dropped with their watchers; the bus gives back what they may yet grant
// when the program's connection closes.
ScreenAwake::~ScreenAwake()
{
    if (m_held)
        giveBack(*m_held);
}

void ScreenAwake::setWanted(bool wanted)
{
    // Where no service granted, asking again waits until it is wanted anew or a service comes.
    if (!wanted)
        m_unanswered = false;
    m_wanted = wanted;
    settle();
}

void ScreenAwake::settle()
{
    if (m_asking)
        return; // decided when the answer comes or the patience runs out
    if (m_wanted && !m_held && !m_unanswered)
        ask(Service::Portal);
    else if (!m_wanted && m_held)
        giveBack(*std::exchange(m_held, std::nullopt));
}

void ScreenAwake::ask(Service service)
{
    if (!bus().isConnected()) {
        m_unanswered = true;
        return;
    }
    QDBusMessage call;
    if (service == Service::Portal) {
        call = QDBusMessage::createMethodCall(PortalService, PortalPath,
                                              QStringLiteral("org.freedesktop.portal.Inhibit"),
                                              QStringLiteral("Inhibit"));
        call << QString() << QVariantMap{{QStringLiteral("reason"), Reason}} << InhibitIdle;
    } else {
        call = QDBusMessage::createMethodCall(ScreenSaverService, ScreenSaverPath,
                                              ScreenSaverService, QStringLiteral("Inhibit"));
        call << QStringLiteral("prismora") << Reason;
    }
    auto *asking = new QDBusPendingCallWatcher(bus().asyncCall(call), this);
    connect(asking, &QDBusPendingCallWatcher::finished, this,
            [this, service](QDBusPendingCallWatcher *answered) { onAnswer(service, answered); });
    m_asking = asking;
    m_askingService = service;
    m_patience.start();
}

void ScreenAwake::onAnswer(Service service, QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const bool awaited = call == m_asking;
    const std::optional<Grant> grant = grantIn(service, call->reply());
    if (!grant) {
        if (awaited)
            passOver();
        return;
    }
    if (awaited || (m_wanted && !m_held)) {
        // A later call still out is no longer waited for; its grant will be given back.
        m_asking = nullptr;
        m_patience.stop();
        m_unanswered = false;
    }
    if (m_wanted && !m_held)
        m_held = grant;
    else
        giveBack(*grant);
    settle();
}

void ScreenAwake::passOver()
{
    m_asking = nullptr;
    m_patience.stop();
    if (m_askingService == Service::Portal && m_wanted)
        ask(Service::ScreenSaver);
    else
        m_unanswered = m_wanted;
    settle();
}

void ScreenAwake::onOwnerChanged(const QString &name, const QString &oldOwner,
                                 const QString &newOwner)
{
    m_owners.insert(name, newOwner);
    // The instance that granted leaves the name: were it still running, it would hold the grant
    // on for a program that no longer counts on it.
    if (m_held && !oldOwner.isEmpty() && m_held->issuer == oldOwner)
        giveBack(*std::exchange(m_held, std::nullopt));
    if (!newOwner.isEmpty())
        m_unanswered = false;
    settle();
}

std::optional<ScreenAwake::Grant> ScreenAwake::grantIn(Service service,
                                                       const QDBusMessage &answer) const
{
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().size() != 1)
        return std::nullopt;
    // Some versions of the toolkit do not say who sent a reply.
    const QString &name = service == Service::Portal ? PortalService : ScreenSaverService;
    QString issuer = answer.service();
    if (issuer.isEmpty())
        issuer = m_owners.value(name);
    if (issuer.isEmpty())
        issuer = name;
    Grant grant{service, issuer, {}, 0};
    const QVariant value = answer.arguments().constFirst();
    if (service == Service::Portal && value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        grant.handle = value.value<QDBusObjectPath>();
    else if (service == Service::ScreenSaver && value.metaType().id() == QMetaType::UInt)
        grant.cookie = value.toUInt();
    else
        return std::nullopt;
    return grant;
}

// Sent to the unique name of the instance that granted: another instance that took the
// service's name since may have given the same cookie to another program.
void ScreenAwake::giveBack(const Grant &grant)
{
    QDBusMessage call;
    if (grant.service == Service::Portal) {
        call = QDBusMessage::createMethodCall(grant.issuer, grant.handle.path(),
                                              QStringLiteral("org.freedesktop.portal.Request"),
                                              QStringLiteral("Close"));
    } else {
        call = QDBusMessage::createMethodCall(grant.issuer, ScreenSaverPath, ScreenSaverService,
                                              QStringLiteral("UnInhibit"));
        call << grant.cookie;
    }
    bus().send(call);
}

ExposureWatch::ExposureWatch(QWidget &widget) : QObject(&widget), m_widget(widget)
{
    widget.installEventFilter(this);
    if (QWindow *window = widget.windowHandle())
        window->installEventFilter(this);
}

bool ExposureWatch::isExposed() const
{
    const QWindow *window = m_widget.windowHandle();
    return window && window->isExposed();
}

bool ExposureWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == &m_widget && (type == QEvent::WinIdChange || type == QEvent::Show)) {
        // The window is made when the widget is first shown; installing again only moves the
        // filter first.
        if (QWindow *window = m_widget.windowHandle())
            window->installEventFilter(this);
    } else if (type == QEvent::Expose && watched == m_widget.windowHandle()) {
        emit exposureChanged();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace prismora
