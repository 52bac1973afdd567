// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "picturesaver.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace prismora {

namespace {

// What an encoder freed in smaller pieces (rows, compression buffers) goes back too, rather
// than staying in the heaps of the threads that used it.
void giveFreedMemoryBack()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

PictureSaver::PictureSaver(QObject *parent)
    : QObject(parent), m_writer([](const QImage &image, const QString &path, PictureFormat format,
                                   const PictureMetadata &metadata) {
          return writePicture(image, path, format, metadata);
      })
{
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("picture saver"));
}

PictureSaver::~PictureSaver()
{
    // Past this point no job runs, so the results read below are ready and cannot block.
    m_worker.waitForDone();
    for (Pending &job : m_pending) {
        // Deleting the watcher first drops its pending finished signal, so report() cannot run for
        // a job handled here.
        delete job.watcher;
        if (const auto error = job.result.result())
            qWarning("The picture was not saved to %s: %s",
                     qPrintable(QDir::toNativeSeparators(job.path)), qPrintable(*error));
    }
}

void PictureSaver::save(QImage picture, const QString &path, PictureFormat format,
                        const PictureMetadata &metadata)
{
    // A list keeps its iterators valid while other jobs come and go, so the lambda below can hold
    // this one until its job is reported.
    auto job = m_pending.insert(m_pending.end(), Pending{path, {}, nullptr});
    job->watcher = new QFutureWatcher<std::optional<QString>>(this);
    // Connected before the watcher gets its future, so a job that finishes at once is still
    // reported.
    connect(job->watcher, &QFutureWatcherBase::finished, this, [this, job] { report(job); });
    // The writer is copied into the job, so a later setWriter() affects only saves queued after
    // it.
    job->result = QtConcurrent::run(&m_worker, [writer = m_writer, picture = std::move(picture),
                                                path, format, metadata]() mutable {
        std::optional<QString> outcome = writer(picture, path, format, metadata);
        picture = QImage(); // freed before the memory is given back
        giveFreedMemoryBack();
        return outcome;
    });
    job->watcher->setFuture(job->result);
}

void PictureSaver::report(std::list<Pending>::iterator job)
{
    // Copied out because erasing the job destroys it before the signals are sent.
    const QString path = job->path;
    const std::optional<QString> error = job->result.result();
    // The watcher is still emitting the signal that led here, so it is deleted later from the
    // event loop.
    job->watcher->deleteLater();
    // Erased before the signals, so a slot that asks isIdle() no longer counts this save.
    m_pending.erase(job);
    if (error)
        emit failed(path, *error);
    else
        emit saved(path);
}

} // namespace prismora
