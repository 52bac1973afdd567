// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "filefilter.h"

namespace prismora {

QString FileFilter::defaultSuffix() const
{
    if (patterns.isEmpty())
        return {};
    const QString &first = patterns.first();
    const qsizetype dot = first.lastIndexOf(u'.');
    if (dot < 0 || first.mid(dot + 1).contains(u'*'))
        return {};
    return first.mid(dot + 1);
}

QString FileFilter::qtFilter() const
{
    // Qt reads the patterns from the last parentheses of the description, separated by spaces.
    QString name = description;
    const qsizetype open = name.lastIndexOf(u'(');
    if (open > 0 && name.endsWith(u')'))
        name = name.left(open).trimmed();
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(u' '));
}

QList<FileFilter> parseFileFilter(const QString &filter)
{
    const QStringList parts = filter.split(u'|');
    QList<FileFilter> entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        if (!patterns.isEmpty())
            entries.append({parts[i], patterns});
    }
    return entries;
}

} // namespace prismora
