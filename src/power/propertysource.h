// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusPendingCallWatcher;

namespace prismora {

// The properties of one interface of one object of a service on a bus, as the service last said
// them: all of them asked once at the start and whenever the service (re)appears on the bus, then
// kept up to date by its PropertiesChanged signals. Nothing waits for the bus: until the service
// answers, and while it is absent or silent, the properties are empty.
class PropertySource : public QObject
{
    Q_OBJECT
public:
    // How long an answer is waited for before the call is given up.
    static constexpr int PatienceMs = 5000;

    PropertySource(const QDBusConnection &bus, const QString &service, const QString &path,
                   const QString &interface, QObject *parent = nullptr);

    const QVariantMap &properties() const { return m_properties; }

signals:
    // The properties changed (or were forgotten when the service left).
    void changed();

private:
    void ask();
    void onAnswer(QDBusPendingCallWatcher *call, quint64 asked);
    void onOwnerChanged(const QString &name, const QString &oldOwner, const QString &newOwner);
    Q_SLOT void onPropertiesChanged(const QString &interface, const QVariantMap &changedProperties,
                                    const QStringList &invalidated);

    QDBusConnection m_bus;
    QString m_service;
    QString m_path;
    QString m_interface;
    QVariantMap m_properties;
    // The service's instance last asked: answers to an earlier one are stale.
    quint64 m_generation = 0;
};

} // namespace prismora
