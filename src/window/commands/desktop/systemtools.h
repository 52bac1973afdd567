// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace prismora {

class Environment;

// A program and its arguments, started without a shell.
struct ProgramStart
{
    QString program;
    QStringList arguments;

    friend bool operator==(const ProgramStart &, const ProgramStart &) = default;
};

// A program that may be installed, the desktop it belongs to (empty: any desktop) and the
// Debian package that provides it (empty: none does).
struct ToolCandidate
{
    QString desktop;
    ProgramStart start;
    QString package = {};
};

// The display settings and the sound mixer of the common desktops, most likely first.
const QList<ToolCandidate> &displaySettingsCandidates();
const QList<ToolCandidate> &soundMixerCandidates();

// The first candidate found on the search path, taking those of the desktop in use first.
// The program is given with its full path.
std::optional<ProgramStart> findTool(const QList<ToolCandidate> &candidates,
                                     Environment &environment);

// The programs that Display and Mixer start on this platform: on Windows the system's own
// command lines (two mixer starts, tried one after the other), elsewhere the first installed
// tool for the desktop in use, or none.
QList<ProgramStart> displaySettingsStarts(Environment &environment);
QList<ProgramStart> soundMixerStarts(Environment &environment);

// The message for a tool ("the display settings") that could not be opened because none of the
// candidates is installed: the programs looked for, and a package to install, for the desktop in
// use where one is known.
QString toolNotFoundText(const QString &tool, const QList<ToolCandidate> &candidates,
                         const QStringList &desktops);
// The message for a tool whose programs were found but did not start: the programs tried, and
// the package to install again where one is known.
QString toolStartFailedText(const QString &tool, const QList<ProgramStart> &tried,
                            const QList<ToolCandidate> &candidates);

// The program that opens addresses in the desktop's default application, as looked for on the
// search path ("xdg-open"); empty where the platform opens them itself.
QString urlOpenerName();

} // namespace prismora
