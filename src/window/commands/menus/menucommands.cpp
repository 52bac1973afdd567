// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "menucommands.h"

#include "animation.h"
#include "environment.h"
#include "mainwindow.h"
#include "manual.h"
#include "picturewriter.h"
#include "prismoraconfig.h"
#include "systemtools.h"

#include <QDir>
#include <QFileInfo>

namespace prismora {

namespace {

// The notices' title, with the program's name spelt as it has always been in them.
constexpr char NoticeTitle[] = "Prismorra Ver. " PRISMORA_VERSION;

// The format of an entry of the save dialog's filter.
PictureFormat formatOfType(const FileFilter &type)
{
    // A suffix that formatForSuffix does not recognise counts as BMP, so callers get a format in
    // every case and need no error path.
    return formatForSuffix(type.defaultSuffix()).value_or(PictureFormat::Bmp);
}

} // namespace

QString proposedPictureName(const QDateTime &time, PictureFormat format)
{
    // The fields run from year down to second, so two pictures proposed within the same second get
    // the same name. The suffix follows the format, which keeps the name and the preselected file
    // type in agreement.
    return QStringLiteral("rosette-%1.%2")
        .arg(time.toString(QStringLiteral("yyyy-MM-dd-HHmmss")), suffixFor(format));
}

// The defaults are complete: Website and Exit work without setManualLocation or setEndProgram
// being called. The animation and the environment are held by reference and must outlive this
// object.
MenuCommands::MenuCommands(Animation &animation, Environment &environment)
    : m_animation(animation), m_environment(environment),
      m_manualUrl(QUrl::fromLocalFile(manualBesideProgram())),
      m_manualFallback(QStringLiteral(PRISMORA_INSTALLED_MANUAL)),
      m_endProgram(&MainWindow::endProgram)
{
    // As the context object, m_saver makes the lambda run in the thread m_saver lives in, and ends
    // the connection when it is destroyed, so the captured this is not used after that.
    QObject::connect(&m_saver, &PictureSaver::failed, &m_saver,
                     [this](const QString &path, const QString &reason) {
                         // Both texts go into one arg() call: a path that itself contains "%2"
                         // stays as it is, where chained calls would put the reason into it.
                         m_environment.showMessage(
                             QStringLiteral(PRISMORA_CAPTION),
                             QStringLiteral("The picture was not saved to %1.\n\n%2")
                                 .arg(QDir::toNativeSeparators(path), reason),
                             MessageIcon::Warning);
                     });
}

MenuCommands::~MenuCommands() = default;

void MenuCommands::Clear()
{
    // The background ends white whatever it was, so a chosen colour is not kept. With black set
    // first, setting white is a change of colour even on a background that was white already.
    setBackColour(prismora::Black);
    setBackColour(prismora::White);
}

void MenuCommands::SavePictureCommand()
{
    // The picture of this moment: timers keep drawing while the dialog is open. The snapshot is
    // a copy of its own, so the worker can encode it while the window draws on.
    QImage picture = m_animation.picture().snapshot();
    // Read before the dialog opens, like the snapshot, so that the segment count belongs to the
    // figure in the saved picture and not to a later one.
    const PictureMetadata metadata{QStringLiteral("prismora " PRISMORA_VERSION).trimmed(),
                                   int(m_animation.figure().Segments)};

    const QString filter = QString::fromLatin1(SavePictureFilter);
    const QList<FileFilter> types = parseFileFilter(filter);
    // value() gives a default FileFilter for an index outside the list instead of failing.
    const PictureFormat proposedType = formatOfType(types.value(m_saveType));
    const auto choice = m_environment.chooseSaveFile(
        {filter, m_saveType, m_saveFolder,
         proposedPictureName(QDateTime::currentDateTime(), proposedType)});
    // Cancelling drops the snapshot and leaves the remembered folder and type as they were.
    if (!choice || choice->path.isEmpty())
        return;
    // The path is made absolute first, so a relative one is resolved against the current folder
    // now and not later in the worker. A filter index outside the list falls back to the first
    // type, BMP; first() needs a list that is not empty.
    const SaveTarget target =
        saveTarget(QFileInfo(choice->path).absoluteFilePath(),
                   formatOfType(types.value(choice->filterIndex, types.first())));
    // Folder and type are remembered from the final target before the outcome is known, so a save
    // that fails later still moves where the next dialog starts.
    m_saveFolder = QFileInfo(target.path).absolutePath();
    // Turns the format back into a filter index. The order is that of SavePictureFilter: BMP is 0
    // and PNG is 4, so after a PNG save the next dialog opens on type 4. Without a match the old
    // index stays.
    for (qsizetype i = 0; i < types.size(); ++i)
        if (formatOfType(types[i]) == target.format)
            m_saveType = int(i);
    // The picture is moved out and must not be used after this call. Failures come back through
    // the signal connected in the constructor.
    m_saver.save(std::move(picture), target.path, target.format, metadata);
}

void MenuCommands::Display()
{
    // The timers stop before any start is tried and are not resumed here, even when no tool
    // starts. Mixer leaves them alone.
    m_animation.StopTimers();
    startTool(QStringLiteral("The display settings"), displaySettingsStarts(m_environment),
              displaySettingsCandidates());
}

void MenuCommands::Mixer()
{
    startTool(QStringLiteral("The sound mixer"), soundMixerStarts(m_environment),
              soundMixerCandidates());
}

void MenuCommands::startTool(const QString &tool, const QList<ProgramStart> &starts,
                             const QList<ToolCandidate> &candidates)
{
    // Every start is attempted (on Windows the mixer has two); one that works is enough.
    bool started = false;
    for (const ProgramStart &start : starts)
        if (m_environment.startProgram(start.program, start.arguments, WindowHint::NormalWithFocus))
            started = true;
    if (started)
        return;
    // An empty list of starts means that no tool was found to try; otherwise the starts were tried
    // and each one failed. The two cases get different texts.
    m_environment.showMessage(QStringLiteral(PRISMORA_CAPTION),
                              starts.isEmpty()
                                  ? toolNotFoundText(tool, candidates, m_environment.desktops())
                                  : toolStartFailedText(tool, starts, candidates),
                              MessageIcon::Warning);
}

void MenuCommands::Exit()
{
    // setEndProgram accepts an empty function, and calling one would throw; Exit then does
    // nothing.
    if (m_endProgram)
        m_endProgram();
}

void MenuCommands::White()
{
    setBackColour(prismora::White);
}

void MenuCommands::Black()
{
    setBackColour(prismora::Black);
}

void MenuCommands::ChooseColour()
{
    const auto chosen = m_environment.chooseColour(m_lastColour);
    if (!chosen)
        return;
    // Only this command updates the remembered colour. After White, Black or Clear the dialog
    // still opens with the colour last chosen in it.
    m_lastColour = *chosen;
    setBackColour(*chosen);
}

void MenuCommands::UpComing()
{
    m_environment.showMessage(QString::fromLatin1(NoticeTitle), QString::fromLatin1(UpComingText),
                              MessageIcon::None);
}

void MenuCommands::Website()
{
    const auto url = manualUrl(m_manualUrl, m_manualFallback);
    // Without a usable address openUrl is not called, and both failures share the message below.
    if (url && m_environment.openUrl(*url))
        return;
    // When there was nothing to open, the message names the configured address, not the fallback
    // copy.
    const QUrl &tried = url ? *url : m_manualUrl;
    const QString where = tried.isLocalFile() ? QDir::toNativeSeparators(tried.toLocalFile())
                                              : tried.toDisplayString();
    // The opener matters only if an opening was attempted; otherwise the text gets an empty name.
    const QString opener = url ? m_environment.findProgram(urlOpenerName()) : QString();
    m_environment.showMessage(QStringLiteral(PRISMORA_CAPTION),
                              manualFailureText(where, url.has_value(), opener),
                              MessageIcon::Warning);
}

void MenuCommands::About()
{
    m_environment.showMessage(
        QString::fromLatin1(NoticeTitle),
        QStringLiteral("prismora %1: ever-changing rosettes on a persistent picture. Free "
                       "software under the GNU GPL, version 3 or later.")
            .arg(QStringLiteral(PRISMORA_VERSION)),
        MessageIcon::None);
}

void MenuCommands::setManualLocation(const QUrl &url, const QString &fallbackFile)
{
    // Both values are read anew at each Website call, so a change takes effect with the next one.
    m_manualUrl = url;
    m_manualFallback = fallbackFile;
}

void MenuCommands::setBackColour(Colour colour)
{
    m_animation.setBackColour(colour);
}

} // namespace prismora
