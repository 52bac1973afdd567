// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace prismora {

// One entry of a file-type filter: its description and its name patterns ("*.jpg").
struct FileFilter
{
    QString description;
    QStringList patterns;

    // The first pattern's extension without the dot ("jpeg" for "*.jpeg"), or empty.
    QString defaultSuffix() const;
    // The entry as a Qt dialog filter: "Jpeg (*.jpeg *.jpg)".
    QString qtFilter() const;
};

// Splits a filter of the form "Bmp (*.bmp)|*.bmp|Png (*.png)|*.png" into its entries; the
// patterns of one entry are separated by ";". An entry without patterns is dropped.
QList<FileFilter> parseFileFilter(const QString &filter);

} // namespace prismora
