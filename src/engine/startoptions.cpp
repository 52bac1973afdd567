// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startoptions.h"

#include "animation.h"

#include <QRegularExpression>

namespace prismora {

// Turns start options and the power state into calls on the animation, and finds a screen by name
// or number. Options are applied in a fixed order, so a rapid period replaces an interval one.
void applyStartOptions(Animation &animation, const StartOptions &options)
{
    if (options.speed)
        animation.setStepInterval(*options.speed);
    if (options.complex)
        animation.setClearInterval(*options.complex);
    // An unset option doesn't equal 0, so it passes both branches and changes nothing.
    if (options.interval == 0)
        animation.restartOff();
    else if (options.interval)
        animation.setRestartInterval(*options.interval);
    if (options.rapid == 0)
        animation.restartOff();
    else if (options.rapid)
        animation.setRapidRestartInterval(*options.rapid);
    if (options.background)
        animation.setBackColour(*options.background);
}

void applyPowerSaving(Animation &animation, OnBattery onBattery, bool saving)
{
    // Both settings are written on every call, so changing the mode or ending power saving also
    // undoes the other one.
    animation.setStepFloor(saving && onBattery == OnBattery::Pace ? PowerSavingStepMs : 0);
    animation.setResting(saving && onBattery == OnBattery::Pause);
}

std::optional<qsizetype> chosenScreen(const QStringList &names, const QString &choice)
{
    // A screen named "1" is found here before "1" is tried as a number.
    if (const qsizetype named = names.indexOf(choice); named >= 0)
        return named;
    // Digits only: no sign, no spaces, no other number forms.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(choice).hasMatch())
        return std::nullopt;
    // Nine digits at most keep the conversion from overflowing.
    const qsizetype number = choice.toLongLong();
    if (number >= names.size())
        return std::nullopt;
    return number;
}

QString unknownScreenMessage(const QStringList &names, const QString &choice)
{
    QStringList known;
    for (qsizetype i = 0; i < names.size(); ++i)
        known << QStringLiteral("%1 (%2)").arg(names[i]).arg(i);
    if (known.isEmpty())
        return QStringLiteral("no screen '%1'; there is no screen at all").arg(choice);
    // Both arguments go in at once, so a "%2" within the choice stays as typed.
    return QStringLiteral("no screen '%1'; the screens are %2")
        .arg(choice, known.join(QStringLiteral(", ")));
}

} // namespace prismora
