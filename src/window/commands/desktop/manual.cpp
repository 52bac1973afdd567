// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "manual.h"

#include "prismoraconfig.h"
#include "systemtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace prismora {

// Locates the manual and explains a failure to open it. manualUrl() chooses between a configured
// address and a fallback file, and manualBesideProgram() builds a path from the program's folder.
// The failure text tests its causes in order, from a missing manual through a missing opener to
// one that did not start, so the first that applies is named.
QString manualFailureText(const QString &where, bool found, const QString &opener)
{
    const QString head = QStringLiteral("The manual could not be opened");
    if (!found)
        return QStringLiteral("%1: there is no manual at\n\n%2\n\nInstalling prismora again (the "
                              "Debian package prismora) brings it back.")
            .arg(head, where);
    const QString name = urlOpenerName();
    if (name.isEmpty())
        return QStringLiteral("%1:\n\n%2\n\nMake sure a web browser is installed.")
            .arg(head, where);
    if (opener.isEmpty())
        return QStringLiteral("%1: no program for opening it (%2) was found.\n\n%3\n\nInstall the "
                              "Debian package xdg-utils and a web browser.")
            .arg(head, name, where);
    return QStringLiteral("%1: %2 could not be started.\n\n%3\n\nInstalling the Debian package "
                          "xdg-utils again may mend it.")
        .arg(head, QDir::toNativeSeparators(opener), where);
}

std::optional<QUrl> manualUrl(const QUrl &configured, const QString &fallbackFile)
{
    // Only local files are checked for existence; a web address is taken as it is.
    if (configured.isValid() && !configured.isEmpty() &&
        (!configured.isLocalFile() || QFileInfo::exists(configured.toLocalFile())))
        return configured;
    if (!fallbackFile.isEmpty() && QFileInfo::exists(fallbackFile))
        return QUrl::fromLocalFile(QFileInfo(fallbackFile).absoluteFilePath());
    return std::nullopt;
}

QString manualBesideProgram(const QString &programDir)
{
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    // cleanPath() resolves the steps upwards, so that "/usr/bin/../share" reads "/usr/share".
    return QDir::cleanPath(dir + u'/' + QStringLiteral(PRISMORA_MANUAL_FROM_BINDIR));
}

} // namespace prismora
