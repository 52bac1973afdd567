// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "layerchoice.h"

#include <QRegularExpression>

namespace prismora {

std::optional<int> parseIdleSeconds(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int seconds = text.toInt();
    if (seconds < 1 || seconds > MaxIdleSeconds)
        return std::nullopt;
    return seconds;
}

} // namespace prismora
