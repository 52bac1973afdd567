// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "qtenvironment.h"

#include "picture.h"
#include "picturesavedialog.h"
#include "threadscheduling.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace prismora {

namespace {

QString initialSaveFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
        return pictures;
    return QDir::homePath();
}

} // namespace

QtEnvironment::QtEnvironment(QWidget *window) : m_window(window) {}

std::optional<SaveChoice> QtEnvironment::chooseSaveFile(const SaveRequest &request)
{
    PictureSaveDialog dialog(m_window,
                             request.folder.isEmpty() ? initialSaveFolder() : request.folder,
                             parseFileFilter(request.filter));
    dialog.start(request.filterIndex, request.fileName);
    const bool accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    restoreFocus();
    if (!accepted)
        return std::nullopt;
    return SaveChoice{dialog.chosenPath(), dialog.chosenType()};
}

std::optional<Colour> QtEnvironment::chooseColour(Colour initial)
{
    const QColor chosen = QColorDialog::getColor(QColor(toRgb(initial)), m_window);
    restoreFocus();
    if (!chosen.isValid())
        return std::nullopt;
    return fromRgb(chosen.rgb());
}

void QtEnvironment::showMessage(const QString &title, const QString &text, MessageIcon icon)
{
    QMessageBox box(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon,
                    title, text, QMessageBox::Ok, m_window);
    box.exec();
    restoreFocus();
}

bool QtEnvironment::startProgram(const QString &program, const QStringList &arguments,
                                 WindowHint hint)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([hint](QProcess::CreateProcessArguments *args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow =
            hint == WindowHint::MinimisedWithFocus ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(hint); // the window system leaves a new window's state to the program
#endif
    // The window's thread is tuned for its timers; the program started gets the scheduling a
    // program started from a shell gets.
    const OwnSchedulingWhileStarting ownScheduling;
    return process.startDetached();
}

bool QtEnvironment::openUrl(const QUrl &url)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The desktop's opener gets the address as its one argument. Qt's own route joins the
    // opener's path and the address into one command line and splits it again, which breaks
    // on a folder with spaces or quotes and can start another program.
    const QString opener = findProgram(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return startProgram(opener, {QString::fromLatin1(url.toEncoded())},
                            WindowHint::MinimisedWithFocus);
#endif
    return QDesktopServices::openUrl(url);
}

QString QtEnvironment::findProgram(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

void QtEnvironment::restoreFocus()
{
    if (m_window && m_window->isVisible()) {
        m_window->raise();
        m_window->activateWindow();
    }
}

QStringList QtEnvironment::desktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts);
}

} // namespace prismora
