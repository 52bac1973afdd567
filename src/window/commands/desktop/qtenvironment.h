// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "environment.h"

#include <QPointer>
#include <QWidget>

namespace prismora {

// The desktop's own dialogs, message boxes, program starts and default applications, shown
// modal to the given window. Once one closes, the window has the keyboard again.
class QtEnvironment : public Environment
{
public:
    explicit QtEnvironment(QWidget *window);

    std::optional<SaveChoice> chooseSaveFile(const SaveRequest &request) override;
    std::optional<Colour> chooseColour(Colour initial) override;
    void showMessage(const QString &title, const QString &text, MessageIcon icon) override;
    bool startProgram(const QString &program, const QStringList &arguments,
                      WindowHint hint) override;
    // Opens the address with the desktop's opener found on the search path (xdg-open), where
    // there is one, else through Qt's desktop services.
    bool openUrl(const QUrl &url) override;
    QString findProgram(const QString &name) override;
    QStringList desktops() override;

private:
    // Gives the keyboard back to the window once a dialog or message has closed.
    void restoreFocus();

    QPointer<QWidget> m_window;
};

} // namespace prismora
