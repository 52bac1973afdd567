// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layerchoice.h"

#include <QRegularExpression>

namespace prismora {

std::optional<int> parseIdleSeconds(const QString &text)
{
    // Digits alone; leading zeros count for nothing, however many.
    static const QRegularExpression digits(QStringLiteral("^0*([0-9]{1,9})$"));
    const QRegularExpressionMatch match = digits.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int seconds = match.captured(1).toInt();
    if (seconds < 1 || seconds > MaxIdleSeconds)
        return std::nullopt;
    return seconds;
}

} // namespace prismora
