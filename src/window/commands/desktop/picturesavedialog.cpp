// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturesavedialog.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>

#include <unistd.h>

namespace prismora {

namespace {

// Keeps the file name and the chosen picture type of a save dialog in step. start() and each
// change of filter go through useType(), which sets the default suffix and replaces a known
// extension. accept() then works out the final path, turns down one that cannot be a file or is
// too long, and writes it back before Qt's own accept. This limit serves where the system gives
// none.
constexpr long UsualNameMax = 255;

} // namespace

std::optional<QString> fileNameProblem(const QString &path)
{
    const QFileInfo file(path);
    // The limit counts encoded bytes, not letters: in UTF-8, 128 times "é" makes 256 bytes and
    // fails a limit of 255.
    const qsizetype bytes = QFile::encodeName(file.fileName()).size();
    long longest = ::pathconf(QFile::encodeName(file.absolutePath()).constData(), _PC_NAME_MAX);
    // pathconf() returns -1 on an error, such as a folder that does not exist, and also where
    // there is no fixed limit.
    if (longest <= 0)
        longest = UsualNameMax;
    if (bytes <= longest)
        return std::nullopt;
    return QStringLiteral("The file name is too long.\n\nA file name in this folder can be at "
                          "most %1 bytes long (letters beyond A to Z take two or more bytes "
                          "each); this one takes %2. Please choose a shorter name.")
        .arg(longest)
        .arg(bytes);
}

PictureSaveDialog::PictureSaveDialog(QWidget *parent, const QString &folder,
                                     const QList<FileFilter> &types)
    : QFileDialog(parent, QStringLiteral("Save Picture"), folder), m_types(types)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    for (const FileFilter &type : types)
        m_qtFilters.append(type.qtFilter());
    setNameFilters(m_qtFilters);
    connect(this, &QFileDialog::filterSelected, this, &PictureSaveDialog::useType);
}

void PictureSaveDialog::start(int typeIndex, const QString &fileName)
{
    // An index out of range falls back to the first type.
    const QString qtFilter = m_qtFilters.value(typeIndex, m_qtFilters.value(0));
    selectNameFilter(qtFilter);
    // Called directly because filterSelected reports the user's choices, not this one.
    useType(qtFilter);
    if (!fileName.isEmpty())
        selectFile(fileName);
}

int PictureSaveDialog::chosenType() const
{
    // A filter that is not in the list gives -1, which becomes the first type.
    return int(qMax(qsizetype(0), m_qtFilters.indexOf(selectedNameFilter())));
}

QString PictureSaveDialog::chosenPath() const
{
    const QString selected = selectedFiles().value(0);
    // The dialog adds its default extension to a name that has none before anyone sees it.
    const QString added = u'.' + defaultSuffix();
    if (defaultSuffix().isEmpty() || !selected.endsWith(added) || QFileInfo::exists(selected))
        return selected;
    // An extension the user typed is meant and stays.
    if (const auto *typed = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        typed && typed->text().trimmed().endsWith(added))
        return selected;
    const QString bare = selected.chopped(added.size());
    // With "bmp" as the suffix, a typed "/dev/null" comes back as "/dev/null.bmp"; the bare name
    // is restored where specialFileKind() recognises it.
    return specialFileKind(bare) ? bare : selected;
}

void PictureSaveDialog::accept()
{
    const QStringList files = selectedFiles();
    // A folder, several files or a platform dialog is left to Qt, which for instance opens the
    // folder.
    if (!isOwnDialog() || files.size() != 1 || QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();
        return;
    }
    const SaveTarget target = saveTarget(chosenPath(), formatOf(chosenType()));
    if (const auto problem = notAFileReason(target.path)) {
        QMessageBox::warning(this, windowTitle(), *problem);
        return;
    }
    if (const auto problem = fileNameProblem(target.path)) {
        QMessageBox::warning(this, windowTitle(), *problem);
        return;
    }
    // The name the picture gets is the one whose replacement the dialog confirms. The typed
    // name is replaced in its field: the dialog does not change a field that has the focus.
    if (target.path != files.first()) {
        if (auto *typed = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            typed->setText(target.path);
        else
            selectFile(target.path);
    }
    QFileDialog::accept();
}

// A name that carries another file type's extension gets the chosen one's; a name without one
// gets it when the dialog accepts.
void PictureSaveDialog::useType(const QString &qtFilter)
{
    const int index = int(m_qtFilters.indexOf(qtFilter));
    setDefaultSuffix(suffixFor(formatOf(index)));
    if (!isOwnDialog())
        return;
    const QString name = QFileInfo(selectedFiles().value(0)).fileName();
    const QString suffix = QFileInfo(name).suffix();
    const auto named = formatForSuffix(suffix);
    // With another type chosen, "cat.png" keeps "cat." and gets the new suffix. An extension
    // formatForSuffix() does not know counts as part of the name.
    if (named && *named != formatOf(index))
        selectFile(name.left(name.size() - suffix.size()) + suffixFor(formatOf(index)));
}

PictureFormat PictureSaveDialog::formatOf(int typeIndex) const
{
    // An unknown index or suffix ends up as Bmp.
    return formatForSuffix(m_types.value(typeIndex).defaultSuffix()).value_or(PictureFormat::Bmp);
}

// A platform's native dialog has no Qt line edit among its children.
bool PictureSaveDialog::isOwnDialog() const
{
    return findChild<QLineEdit *>() != nullptr;
}

} // namespace prismora
