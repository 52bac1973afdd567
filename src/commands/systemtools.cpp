// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "systemtools.h"

#include "environment.h"
#include "prismoraconfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace prismora {

const QList<ToolCandidate> &displaySettingsCandidates()
{
    // The order decides between tools that are equally suitable. The last entry names no desktop,
    // so it always falls into the second group of findTool().
    static const QList<ToolCandidate> candidates = {
        {"GNOME", {"gnome-control-center", {"display"}}},
        {"KDE", {"systemsettings", {"kcm_kscreen"}}},
        {"XFCE", {"xfce4-display-settings", {}}},
        {"LXQt", {"lxqt-config-monitor", {}}},
        {"X-Cinnamon", {"cinnamon-settings", {"display"}}},
        {"MATE", {"mate-display-properties", {}}},
        {"", {"arandr", {}}},
    };
    return candidates;
}

const QList<ToolCandidate> &soundMixerCandidates()
{
    // The entries without a desktop stand first, yet the mixer of the desktop in use still
    // precedes them: under LXQt, pavucontrol-qt is tried before pavucontrol. Elsewhere pavucontrol
    // leads.
    static const QList<ToolCandidate> candidates = {
        {"", {"pavucontrol", {}}},
        {"", {"pwvucontrol", {}}},
        {"GNOME", {"gnome-control-center", {"sound"}}},
        {"KDE", {"systemsettings", {"kcm_pulseaudio"}}},
        {"LXQt", {"pavucontrol-qt", {}}},
        {"XFCE", {"xfce4-mixer", {}}},
    };
    return candidates;
}

std::optional<ProgramStart> findTool(const QList<ToolCandidate> &candidates,
                                     Environment &environment)
{
    const QStringList desktops = environment.desktops();
    const auto ofDesktopInUse = [&desktops](const ToolCandidate &candidate) {
        // An empty desktop never counts as the one in use, even if the environment lists an empty
        // name.
        return !candidate.desktop.isEmpty() &&
               desktops.contains(candidate.desktop, Qt::CaseInsensitive);
    };
    // Two passes split the list but keep the table's order within each group. Tools of other
    // desktops stay in as a fallback, since they may be installed and usable anyway.
    QList<ToolCandidate> ordered;
    for (const ToolCandidate &candidate : candidates)
        if (ofDesktopInUse(candidate))
            ordered.append(candidate);
    for (const ToolCandidate &candidate : candidates)
        if (!ofDesktopInUse(candidate))
            ordered.append(candidate);

    for (const ToolCandidate &candidate : ordered) {
        const QString found = environment.findProgram(candidate.start.program);
        // An empty result means not found, and the search goes on. The path found replaces the
        // bare name, while the arguments are kept.
        if (!found.isEmpty())
            return ProgramStart{found, candidate.start.arguments};
    }
    return std::nullopt;
}

QList<ProgramStart> displaySettingsStarts(Environment &environment)
{
#ifdef Q_OS_WIN
    Q_UNUSED(environment);
    return {{"rundll32.exe", {"shell32.dll,Control_RunDLL", "desk.cpl,,0"}}};
#else
    // The list holds one start at most, and an empty one leaves the caller with nothing to start.
    if (auto tool = findTool(displaySettingsCandidates(), environment))
        return {*tool};
    return {};
#endif
}

QList<ProgramStart> soundMixerStarts(Environment &environment)
{
#ifdef Q_OS_WIN
    Q_UNUSED(environment);
    // Callers go through the whole list, so both starts are requested in this order.
    return {{"c:\\windows\\sndvol32", {}}, {"c:\\windows\\system32\\sndvol32", {}}};
#else
    if (auto tool = findTool(soundMixerCandidates(), environment))
        return {*tool};
    return {};
#endif
}

std::optional<QUrl> manualUrl(const QUrl &configured, const QString &fallbackFile)
{
    // Only a local file is checked for existence. A web address is accepted as long as it is
    // valid, so a page that cannot be reached does not lead to the fallback here.
    if (configured.isValid() && !configured.isEmpty() &&
        (!configured.isLocalFile() || QFileInfo::exists(configured.toLocalFile())))
        return configured;
    // Made absolute because a relative name would depend on the working folder of whatever opens
    // the address.
    if (!fallbackFile.isEmpty() && QFileInfo::exists(fallbackFile))
        return QUrl::fromLocalFile(QFileInfo(fallbackFile).absoluteFilePath());
    return std::nullopt;
}

QString manualBesideProgram(const QString &programDir)
{
    // An empty folder means that of the running program, which Qt can tell only once an
    // application object exists.
    const QString dir = programDir.isEmpty() ? QCoreApplication::applicationDirPath() : programDir;
    // cleanPath() works on the text alone: "/usr/bin/../share" becomes "/usr/share" whether or not
    // it exists. The caller has to check for the file.
    return QDir::cleanPath(dir + u'/' + QStringLiteral(PRISMORA_MANUAL_FROM_BINDIR));
}

} // namespace prismora
