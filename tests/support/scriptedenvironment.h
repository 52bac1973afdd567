// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "environment.h"

#include <QHash>
#include <QList>

#include <deque>
#include <functional>

namespace prismora {

// An environment that answers from a script and records what it was asked, for tests.
// Unscripted dialogs are cancelled, programs start, addresses open, and no program is found.
class ScriptedEnvironment : public Environment
{
public:
    struct Message
    {
        QString title;
        QString text;
        MessageIcon icon;
    };
    struct Start
    {
        QString program;
        QStringList arguments;
        WindowHint hint;
    };

    // Answers for the next dialogs, in order; std::nullopt cancels.
    std::deque<std::optional<SaveChoice>> saveAnswers;
    std::deque<std::optional<Colour>> colourAnswers;
    // Whether startProgram and openUrl succeed.
    bool startsSucceed = true;
    bool urlsOpen = true;
    // Programs on the search path: name to full path.
    QHash<QString, QString> installedPrograms;
    QStringList desktopNames;
    // Runs while a dialog or message box is open, as the event loop would.
    std::function<void()> whileOpen;

    // What was asked.
    QStringList saveFilters;
    QList<SaveRequest> saveRequests;
    QList<Colour> colourInitials;
    QList<Message> messages;
    QList<Start> starts;
    QList<QUrl> openedUrls;
    QStringList searchedPrograms;

    std::optional<SaveChoice> chooseSaveFile(const SaveRequest &request) override;
    std::optional<Colour> chooseColour(Colour initial) override;
    void showMessage(const QString &title, const QString &text, MessageIcon icon) override;
    bool startProgram(const QString &program, const QStringList &arguments,
                      WindowHint hint) override;
    bool openUrl(const QUrl &url) override;
    QString findProgram(const QString &name) override;
    QStringList desktops() override { return desktopNames; }

private:
    void runWhileOpen();
};

} // namespace prismora
