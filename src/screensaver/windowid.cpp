// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "windowid.h"

namespace prismora {

std::optional<quint32> parseWindowId(const QString &text)
{
    const bool isHex = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    bool ok = false;
    const qulonglong id = isHex ? text.mid(2).toULongLong(&ok, 16) : text.toULongLong(&ok, 10);
    // toULongLong takes a sign and spaces around the digits; an id has neither.
    const bool plain = !text.isEmpty() && text.trimmed() == text &&
                       !text.contains(QLatin1Char('+')) && !text.contains(QLatin1Char('-'));
    if (!ok || !plain || id == 0 || id > 0xffffffffULL)
        return std::nullopt;
    return quint32(id);
}

} // namespace prismora
