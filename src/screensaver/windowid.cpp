// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowid.h"

#include <algorithm>

namespace prismora {

std::optional<quint32> parseWindowId(const QString &text)
{
    // Only ASCII digits, checked here: the number conversion also takes spaces, signs and a
    // second prefix.
    const bool isHex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const QString digits = isHex ? text.mid(2) : text;
    const auto isDigit = [isHex](QChar c) {
        return (c >= u'0' && c <= u'9') ||
               (isHex && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')));
    };
    if (digits.isEmpty() || !std::all_of(digits.begin(), digits.end(), isDigit))
        return std::nullopt;
    bool ok = false;
    const qulonglong id = digits.toULongLong(&ok, isHex ? 16 : 10);
    if (!ok || id == 0 || id > 0xffffffffULL)
        return std::nullopt;
    return quint32(id);
}

} // namespace prismora
