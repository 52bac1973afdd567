// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "powerwatch.h"

#include "propertysource.h"

#include <QDBusConnection>

#include <algorithm>

namespace prismora {

namespace {

// The power service's display device: State 2 is discharging, 5 pending discharge; a device that
// is not present is no battery.
bool onBattery(const QVariantMap &device)
{
    // A map without IsPresent counts as a present device, yet an empty map still ends as mains
    // power: the missing State converts to 0, which is neither 2 nor 5.
    if (!device.value(QStringLiteral("IsPresent"), true).toBool())
        return false;
    const uint state = device.value(QStringLiteral("State")).toUInt();
    return state == 2 || state == 5;
}

// With no ActiveProfile in the map the comparison is against an empty string, so a silent daemon
// counts as not saving.
bool powerSaverProfile(const QVariantMap &profiles)
{
    return profiles.value(QStringLiteral("ActiveProfile")).toString() ==
           QLatin1String("power-saver");
}

bool portalPowerSaver(const QVariantMap &monitor)
{
    return monitor.value(QStringLiteral("power-saver-enabled")).toBool();
}

enum class Bus { System, Session };

// A service's object and interface, and what its properties say about saving power.
struct Source
{
    Bus bus;
    const char *service;
    const char *path;
    const char *interface;
    // Has to return false for an empty map, because that is what a source holds before its service
    // answers and after it leaves.
    bool (*saves)(const QVariantMap &);
};

// The profiles daemon is listed under both of its names with the same check. Since one saving
// source is enough, it does no harm if one name is absent or both answer.
constexpr Source Sources[] = {
    {Bus::System, "org.freedesktop.UPower", "/org/freedesktop/UPower/devices/DisplayDevice",
     "org.freedesktop.UPower.Device", onBattery},
    {Bus::System, "net.hadess.PowerProfiles", "/net/hadess/PowerProfiles",
     "net.hadess.PowerProfiles", powerSaverProfile},
    {Bus::System, "org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles",
     "org.freedesktop.UPower.PowerProfiles", powerSaverProfile},
    {Bus::Session, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
     "org.freedesktop.portal.PowerProfileMonitor", portalPowerSaver},
};

} // namespace

// Pairs a source with the check that reads it. The pointer does not own: the source is a child of
// the PowerWatch, which deletes it.
struct PowerWatch::Watched
{
    PropertySource *properties;
    bool (*saves)(const QVariantMap &);
};

PowerWatch::PowerWatch(QObject *parent) : QObject(parent)
{
    for (const Source &source : Sources) {
        const QDBusConnection bus = source.bus == Bus::System ? QDBusConnection::systemBus()
                                                              : QDBusConnection::sessionBus();
        auto *properties =
            new PropertySource(bus, QLatin1String(source.service), QLatin1String(source.path),
                               QLatin1String(source.interface), this);
        // One slot serves all sources, so it does not matter which of them changed: settle() reads
        // every map afresh.
        connect(properties, &PropertySource::changed, this, &PowerWatch::settle);
        m_watched.push_back({properties, source.saves});
    }
}

// Defined here because the vector's destructor needs the complete Watched, which the header only
// declares.
PowerWatch::~PowerWatch() = default;

void PowerWatch::settle()
{
    const bool saving = std::any_of(m_watched.begin(), m_watched.end(), [](const Watched &one) {
        return one.saves(one.properties->properties());
    });
    // Only a change of the combined state is announced: if the power-saver profile comes on while
    // the battery already discharges, saving stays true and no signal goes out.
    if (saving == m_saving)
        return;
    // Stored before the signal, so that a slot calling isSavingPower() sees the new value.
    m_saving = saving;
    emit savingPower(saving);
}

} // namespace prismora
