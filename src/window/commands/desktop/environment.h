// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filefilter.h"
#include "surface.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace prismora {

// What a file-save dialog starts with.
struct SaveRequest
{
    // The file types, "|"-separated (see parseFileFilter).
    QString filter;
    // The file type chosen at the start, an index into the parsed filter.
    int filterIndex = 0;
    // The folder the dialog opens in; empty for the desktop's pictures folder.
    QString folder;
    // The file name proposed.
    QString fileName;
};

// What the user picked in a file-save dialog.
struct SaveChoice
{
    QString path;
    // The index of the chosen filter entry, as parsed by parseFileFilter().
    int filterIndex = 0;
};

// How a started program should show its window, where the platform can tell it.
enum class WindowHint {
    NormalWithFocus,
    MinimisedWithFocus,
};

enum class MessageIcon {
    None,
    Warning,
};

// The platform services the commands use: dialogs, message boxes, starting programs and opening
// addresses. Commands reach the desktop only through this, so tests can script the answers.
class Environment
{
public:
    virtual ~Environment() = default;

    // Shows a modal file-save dialog as the request says. Returns nothing when the user cancels.
    virtual std::optional<SaveChoice> chooseSaveFile(const SaveRequest &request) = 0;
    // Shows a modal colour dialog with the given colour preselected. Returns nothing on cancel.
    virtual std::optional<Colour> chooseColour(Colour initial) = 0;
    // Shows a modal message box with an OK button only.
    virtual void showMessage(const QString &title, const QString &text, MessageIcon icon) = 0;
    // Starts a program without waiting for it. Returns whether it started.
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              WindowHint hint) = 0;
    // Opens an address in the desktop's default application. Returns whether that worked.
    virtual bool openUrl(const QUrl &url) = 0;
    // The full path of an executable found on the search path, or an empty string.
    virtual QString findProgram(const QString &name) = 0;
    // The desktop environments in use, from the most specific (e.g. {"ubuntu", "GNOME"}).
    virtual QStringList desktops() = 0;
};

} // namespace prismora
