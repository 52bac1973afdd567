// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "propertysource.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace prismora {

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace

PropertySource::PropertySource(const QDBusConnection &bus, const QString &service,
                               const QString &path, const QString &interface, QObject *parent)
    : QObject(parent), m_bus(bus), m_service(service), m_path(path), m_interface(interface)
{
    if (!m_bus.isConnected())
        return;
    auto *owners =
        new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(owners, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &PropertySource::onOwnerChanged);
    // Any sender: naming the service here would have the toolkit look up its owner and wait
    // for the answer. The object's path and the interface named in the signal are enough.
    m_bus.connect(QString(), path, PropertiesInterface, QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

void PropertySource::ask()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(m_service, m_path, PropertiesInterface, "GetAll");
    call << m_interface;
    const quint64 asked = m_generation;
    auto *answer = new QDBusPendingCallWatcher(m_bus.asyncCall(call, PatienceMs), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, asked](QDBusPendingCallWatcher *answered) { onAnswer(answered, asked); });
}

void PropertySource::onAnswer(QDBusPendingCallWatcher *call, quint64 asked)
{
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (asked != m_generation || reply.type() != QDBusMessage::ReplyMessage ||
        reply.arguments().size() != 1)
        return;
    const QVariant value = reply.arguments().constFirst();
    if (!value.canConvert<QDBusArgument>())
        return;
    m_properties = qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    emit changed();
}

// A service that leaves takes what it said with it; one that comes (again) is asked. What a
// service that just came said in a signal read before the news of its coming stays.
void PropertySource::onOwnerChanged(const QString &, const QString &oldOwner,
                                    const QString &newOwner)
{
    ++m_generation;
    if (!oldOwner.isEmpty() && !m_properties.isEmpty()) {
        m_properties.clear();
        emit changed();
    }
    if (!newOwner.isEmpty())
        ask();
}

void PropertySource::onPropertiesChanged(const QString &interface,
                                         const QVariantMap &changedProperties,
                                         const QStringList &invalidated)
{
    if (interface != m_interface)
        return;
    for (auto it = changedProperties.begin(); it != changedProperties.end(); ++it)
        m_properties.insert(it.key(), it.value());
    // A property said to have changed without its value is asked again.
    for (const QString &name : invalidated)
        m_properties.remove(name);
    if (!invalidated.isEmpty())
        ask();
    emit changed();
}

} // namespace prismora
