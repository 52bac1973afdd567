// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "filecalls.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

namespace prismora {

// A file written beside its final name that takes that name only once every byte has been
// written and synced to the disk. Until commit() succeeds a file of that name keeps its bytes;
// a failed or abandoned write leaves no file behind.
//
// The file is written unnamed where the system allows it. Elsewhere it carries a name of the
// form ".prismora-XXXXXX.tmp" and stays locked while it is written, so that a later save into
// that folder can tell a temporary file left by a save that was killed from one being written.
class AtomicFile : public QIODevice
{
public:
    explicit AtomicFile(const QString &path, FileCalls &calls = FileCalls::system());
    // Discards the file unless it was committed.
    ~AtomicFile() override;

    // Removes what earlier saves left in the folder, then creates the temporary file there and
    // opens the device for writing. Returns the system's reason when it cannot.
    std::optional<QString> begin();
    // Writes out what is still buffered, syncs the file to the disk and puts it in place of the
    // target. On any failure so far or now, removes the temporary file, leaves the target as it
    // was and returns the reason.
    std::optional<QString> commit();
    // Abandons the write and removes the temporary file.
    void discard();
    // The first failure so far, in the system's words.
    std::optional<QString> failure() const;

    // Encoders that go back to fill in offsets (TIFF) can: the device seeks.
    bool seek(qint64 pos) override;
    qint64 size() const override { return m_size; }

    // Whether the name is one this program gives its temporary files.
    static bool isTemporaryName(const QString &fileName);
    // Removes the temporary files earlier saves left in the folder, except those a save still
    // holds. Only regular files of this user that carry the temporary name pattern are touched.
    static void removeStaleTemporaries(const QString &folder);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool createNamed();
    bool giveName();
    void keepOwnerAndMode();
    bool flushBuffer();
    bool fail(int error);
    void closeFile();

    QString m_path;
    FileCalls &m_calls;
    QByteArray m_target;
    QByteArray m_folder;
    // The temporary file's path; empty while it has no name.
    QByteArray m_temporary;
    int m_fd = -1;
    QByteArray m_buffer;
    int m_error = 0;
    qint64 m_size = 0;
};

} // namespace prismora
