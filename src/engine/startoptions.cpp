// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "startoptions.h"

#include "animation.h"

#include <QRegularExpression>

namespace prismora {

void applyStartOptions(Animation &animation, const StartOptions &options)
{
    if (options.speed)
        animation.setStepInterval(*options.speed);
    if (options.complex)
        animation.setClearInterval(*options.complex);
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

std::optional<qsizetype> chosenScreen(const QStringList &names, const QString &choice)
{
    if (const qsizetype named = names.indexOf(choice); named >= 0)
        return named;
    // Digits only: no sign, no spaces, no other number forms.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(choice).hasMatch())
        return std::nullopt;
    const qsizetype number = choice.toLongLong();
    if (number >= names.size())
        return std::nullopt;
    return number;
}

} // namespace prismora
