// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "scriptedenvironment.h"

namespace prismora {

namespace {

// Records what dialogs and requests asked, and answers from queues, flags and a table that the
// test fills in. Dialogs note the request first, then run the whileOpen hook and take their answer
// last, so the hook can still queue one. An exhausted queue gives std::nullopt, the same as a
// cancelled dialog.
template <typename T> std::optional<T> next(std::deque<std::optional<T>> &answers)
{
    if (answers.empty())
        return std::nullopt;
    std::optional<T> answer;
    answer.swap(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<SaveChoice> ScriptedEnvironment::chooseSaveFile(const SaveRequest &request)
{
    saveFilters.append(request.filter);
    saveRequests.append(request);
    runWhileOpen();
    return next(saveAnswers);
}

std::optional<Colour> ScriptedEnvironment::chooseColour(Colour initial)
{
    colourInitials.append(initial);
    runWhileOpen();
    return next(colourAnswers);
}

void ScriptedEnvironment::showMessage(const QString &title, const QString &text, MessageIcon icon)
{
    messages.append({title, text, icon});
    runWhileOpen();
}

bool ScriptedEnvironment::startProgram(const QString &program, const QStringList &arguments,
                                       WindowHint hint)
{
    starts.append({program, arguments, hint});
    return startsSucceed;
}

bool ScriptedEnvironment::openUrl(const QUrl &url)
{
    openedUrls.append(url);
    return urlsOpen;
}

QString ScriptedEnvironment::findProgram(const QString &name)
{
    searchedPrograms.append(name);
    // A name that is not in the table gives an empty string.
    return installedPrograms.value(name);
}

void ScriptedEnvironment::runWhileOpen()
{
    // Calling an empty std::function would throw, so an unset hook is skipped.
    if (whileOpen)
        whileOpen();
}

} // namespace prismora
