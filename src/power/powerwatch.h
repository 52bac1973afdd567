// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <vector>

namespace prismora {

class PropertySource;

// Whether the system saves power: running on battery (the power service's display device
// discharging, or about to) or with the power-saver profile (the profiles daemon under either of
// its names on the system bus, or the desktop portal's power profile monitor on the session bus).
// Nothing here waits for a bus: every question is asked asynchronously, and a service that is
// absent, silent or gone, or a bus that is not there, counts as mains power without power saving.
// A service that comes onto the bus later is asked then.
class PowerWatch : public QObject
{
    Q_OBJECT
public:
    explicit PowerWatch(QObject *parent = nullptr);
    ~PowerWatch() override;

    bool isSavingPower() const { return m_saving; }

signals:
    // The combined state changed.
    void savingPower(bool saving);

private:
    struct Watched;
    void settle();

    std::vector<Watched> m_watched;
    bool m_saving = false;
};

} // namespace prismora
