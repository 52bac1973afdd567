// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "environment.h"
#include "picturewriter.h"

#include <QFileDialog>

#include <optional>

namespace prismora {

// Why a file name cannot be used in its folder (it is longer than the file system allows), in
// words for the user; nothing when it can.
std::optional<QString> fileNameProblem(const QString &path);

// The file dialog of the save command. It applies the save command's naming rule before it asks
// whether to replace an existing file, keeps the name's extension in step with the chosen file
// type, and explains a name that is too long, or one of a pipe, socket or device, instead of
// refusing it silently.
class PictureSaveDialog : public QFileDialog
{
public:
    PictureSaveDialog(QWidget *parent, const QString &folder, const QList<FileFilter> &types);

    // Selects the file type and proposes the file name.
    void start(int typeIndex, const QString &fileName);
    // The index of the file type chosen.
    int chosenType() const;
    // The file chosen, as typed: a name without an extension that names an existing pipe,
    // socket or device is that one, not a new file with the default extension beside it.
    QString chosenPath() const;

    void accept() override;

private:
    void useType(const QString &qtFilter);
    PictureFormat formatOf(int typeIndex) const;
    // Whether the dialog is Qt's own, not the desktop's, which has closed by the time it
    // accepts and has no widgets here.
    bool isOwnDialog() const;

    QList<FileFilter> m_types;
    QStringList m_qtFilters;
};

} // namespace prismora
