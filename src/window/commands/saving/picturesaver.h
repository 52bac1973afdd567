// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "picturewriter.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <list>
#include <optional>

template <typename T> class QFutureWatcher;

namespace prismora {

// Writes pictures to files on a worker thread, so the window keeps animating while a large
// picture is encoded. Saves are written one at a time in the order they were asked for: two
// saves never write at once, and of several saves to one file the last one asked for is what
// the file holds. Each outcome is reported on the saver's own thread.
class PictureSaver : public QObject
{
    Q_OBJECT
public:
    // What writes one picture; writePicture unless a test replaces it. Runs on the worker.
    using Writer = std::function<std::optional<QString>(const QImage &, const QString &,
                                                        PictureFormat, const PictureMetadata &)>;

    explicit PictureSaver(QObject *parent = nullptr);
    // Waits until every save asked for has been written: a picture being saved is never lost
    // when the program ends. Failures then left unreported are printed as warnings.
    ~PictureSaver() override;

    // Queues the picture for writing. The saver keeps its own reference: the caller should
    // not draw into this image afterwards.
    void save(QImage picture, const QString &path, PictureFormat format,
              const PictureMetadata &metadata);

    // Whether every save asked for has been written and reported.
    bool isIdle() const { return m_pending.empty(); }

    void setWriter(Writer writer) { m_writer = std::move(writer); }

signals:
    void saved(const QString &path);
    void failed(const QString &path, const QString &reason);

private:
    struct Pending
    {
        QString path;
        QFuture<std::optional<QString>> result;
        QFutureWatcher<std::optional<QString>> *watcher = nullptr;
    };

    void report(std::list<Pending>::iterator job);

    // One thread: saves run strictly one after another, first asked, first written.
    QThreadPool m_worker;
    Writer m_writer;
    std::list<Pending> m_pending;
};

} // namespace prismora
