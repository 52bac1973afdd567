// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "systemtools.h"

#include "environment.h"

#include <QDir>
#include <QFileInfo>

namespace prismora {

// Picks the outside program that opens the display settings or the sound mixer, and words the
// message when that fails. On Windows the start functions return fixed command lines; elsewhere
// each passes its candidate table to findTool, which moves the rows of the desktop in use to the
// front and returns the first program found. The two message functions take such a table again to
// name packages, so a change to a row's order, program, arguments or package can alter both what
// is started and what the user is advised to install.
const QList<ToolCandidate> &displaySettingsCandidates()
{
    static const QList<ToolCandidate> candidates = {
        {"GNOME", {"gnome-control-center", {"display"}}, "gnome-control-center"},
        {"KDE", {"systemsettings", {"kcm_kscreen"}}, "kscreen"},
        {"XFCE", {"xfce4-display-settings", {}}, "xfce4-settings"},
        {"LXQt", {"lxqt-config-monitor", {}}, "lxqt-config"},
        {"X-Cinnamon", {"cinnamon-settings", {"display"}}, "cinnamon"},
        {"MATE", {"mate-display-properties", {}}, "mate-control-center"},
        {"", {"arandr", {}}, "arandr"},
    };
    return candidates;
}

const QList<ToolCandidate> &soundMixerCandidates()
{
    // Rows without a desktop lead, yet a row of the desktop in use still overtakes them: on KDE
    // systemsettings is tried before pavucontrol. Rows without a package are looked for too, but
    // can't supply installation advice.
    static const QList<ToolCandidate> candidates = {
        {"", {"pavucontrol", {}}, "pavucontrol"},
        {"", {"pwvucontrol", {}}},
        {"GNOME", {"gnome-control-center", {"sound"}}, "gnome-control-center"},
        {"KDE", {"systemsettings", {"kcm_pulseaudio"}}, "plasma-pa"},
        {"LXQt", {"pavucontrol-qt", {}}, "pavucontrol-qt"},
        {"XFCE", {"xfce4-mixer", {}}},
    };
    return candidates;
}

std::optional<ProgramStart> findTool(const QList<ToolCandidate> &candidates,
                                     Environment &environment)
{
    const QStringList desktops = environment.desktops();
    const auto ofDesktopInUse = [&desktops](const ToolCandidate &candidate) {
        return !candidate.desktop.isEmpty() &&
               desktops.contains(candidate.desktop, Qt::CaseInsensitive);
    };
    // Two passes keep the table's order within each group. With XFCE in use,
    // xfce4-display-settings comes first, then gnome-control-center, systemsettings and the rest
    // down to arandr, so another desktop's tool is still a fallback.
    QList<ToolCandidate> ordered;
    for (const ToolCandidate &candidate : candidates)
        if (ofDesktopInUse(candidate))
            ordered.append(candidate);
    for (const ToolCandidate &candidate : candidates)
        if (!ofDesktopInUse(candidate))
            ordered.append(candidate);

    for (const ToolCandidate &candidate : ordered) {
        const QString found = environment.findProgram(candidate.start.program);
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
    if (auto tool = findTool(displaySettingsCandidates(), environment))
        return {*tool};
    return {};
#endif
}

QList<ProgramStart> soundMixerStarts(Environment &environment)
{
#ifdef Q_OS_WIN
    Q_UNUSED(environment);
    // Both starts are returned without checking that either exists; the caller has to try them in
    // order.
    return {{"c:\\windows\\sndvol32", {}}, {"c:\\windows\\system32\\sndvol32", {}}};
#else
    if (auto tool = findTool(soundMixerCandidates(), environment))
        return {*tool};
    return {};
#endif
}

QString toolNotFoundText(const QString &tool, const QList<ToolCandidate> &candidates,
                         const QStringList &desktops)
{
    QStringList programs;
    QString ofDesktop;  // the package of the desktop in use
    QString anyDesktop; // the first package that fits any desktop
    for (const ToolCandidate &candidate : candidates) {
        if (!programs.contains(candidate.start.program))
            programs.append(candidate.start.program);
        if (candidate.package.isEmpty())
            continue;
        // The first fitting row wins for both packages, so later rows don't replace one already
        // chosen. For the mixer on LXQt this gives pavucontrol as anyDesktop and pavucontrol-qt as
        // ofDesktop, and the latter is named.
        if (candidate.desktop.isEmpty() && anyDesktop.isEmpty())
            anyDesktop = candidate.package;
        if (ofDesktop.isEmpty() && !candidate.desktop.isEmpty() &&
            desktops.contains(candidate.desktop, Qt::CaseInsensitive))
            ofDesktop = candidate.package;
    }
    const QString package = ofDesktop.isEmpty() ? anyDesktop : ofDesktop;
    // Passing both values in one arg call keeps a "%2" inside the tool's name from being taken for
    // a placeholder.
    QString text = QStringLiteral("%1 could not be opened: none of these programs is "
                                  "installed:\n\n%2")
                       .arg(tool, programs.join(QLatin1String(", ")));
    if (!package.isEmpty())
        text += QStringLiteral("\n\nInstall one of them, for example with the Debian package %1.")
                    .arg(package);
    return text;
}

QString toolStartFailedText(const QString &tool, const QList<ProgramStart> &tried,
                            const QList<ToolCandidate> &candidates)
{
    QStringList lines;
    QStringList packages;
    for (const ProgramStart &start : tried) {
        lines.append(
            (QStringList(QDir::toNativeSeparators(start.program)) + start.arguments).join(u' '));
        // findTool returned a full path while the table holds bare names, so only the file name is
        // compared: /usr/bin/arandr matches the arandr row. The arguments must match too. The
        // fixed Windows starts match no row and so add no package.
        const QString name = QFileInfo(start.program).fileName();
        for (const ToolCandidate &candidate : candidates)
            if (candidate.start.program == name && candidate.start.arguments == start.arguments &&
                !candidate.package.isEmpty() && !packages.contains(candidate.package))
                packages.append(candidate.package);
    }
    QString text = QStringLiteral("%1 could not be opened: %2 could not be started:\n\n%3")
                       .arg(tool,
                            tried.size() == 1 ? QStringLiteral("this program")
                                              : QStringLiteral("these programs"),
                            lines.join(u'\n'));
    if (!packages.isEmpty())
        text += QStringLiteral("\n\nInstalling the Debian package %1 again may mend it.")
                    .arg(packages.join(QLatin1String(", ")));
    return text;
}

// QtEnvironment::openUrl looks for the same name under the same platform condition; the two must
// stay in step for messages to name the right program.
QString urlOpenerName()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return QStringLiteral("xdg-open");
#else
    return {};
#endif
}

} // namespace prismora
