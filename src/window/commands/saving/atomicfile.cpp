// SPDX-FileCopyrightText: 2026 The prismora developers
//
// SPDX-License-Identifier: GPL-3.0-or-later

#include "atomicfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace prismora {

namespace {

// Encoders write in small pieces; the disk sees them in blocks of this size.
constexpr qsizetype BufferSize = 256 * 1024;
constexpr int NameAttempts = 100;

QByteArray randomTemporaryName()
{
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = ".prismora-";
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
    return name + ".tmp";
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Makes the rename itself durable; a failure here no longer puts the picture at risk.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFile::AtomicFile(const QString &path, FileCalls &calls)
    : m_path(path), m_calls(calls), m_target(QFile::encodeName(path)),
      m_folder(QFile::encodeName(QFileInfo(path).absolutePath()))
{
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        discard();
}

std::optional<QString> AtomicFile::begin()
{
    m_error = 0;
    const qsizetype nameBytes = QFile::encodeName(QFileInfo(m_path).fileName()).size();
    const long longest = ::pathconf(m_folder.constData(), _PC_NAME_MAX);
    if (longest > 0 && nameBytes > longest) {
        fail(ENAMETOOLONG);
        return failure();
    }
    removeStaleTemporaries(QFile::decodeName(m_folder));
    m_fd = m_calls.open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_EX); // held once the file is named, until it is in place
    else if (!createNamed())
        return failure();
    QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    return std::nullopt;
}

bool AtomicFile::createNamed()
{
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QByteArray path = m_folder + '/' + randomTemporaryName();
        const int fd =
            m_calls.open(path.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        // Waits out a save that found the new file unlocked and took it for a stale one; if it
        // removed it, another name is tried.
        ::flock(fd, LOCK_EX);
        struct stat info = {};
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_temporary = path;
        return true;
    }
    return fail(EEXIST);
}

std::optional<QString> AtomicFile::commit()
{
    if (m_fd < 0)
        return failure().value_or(QStringLiteral("The file was not opened."));
    if (!m_error && flushBuffer() && m_calls.fsync(m_fd) != 0)
        fail(errno);
    if (!m_error) {
        keepOwnerAndMode();
        if ((!m_temporary.isEmpty() || giveName()) &&
            m_calls.rename(m_temporary.constData(), m_target.constData()) != 0)
            fail(errno);
    }
    if (m_error) {
        const auto why = failure();
        discard();
        return why;
    }
    m_temporary.clear();
    syncFolder(m_folder);
    closeFile();
    return std::nullopt;
}

void AtomicFile::discard()
{
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
    m_buffer.clear();
    m_size = 0;
    closeFile();
}

std::optional<QString> AtomicFile::failure() const
{
    if (!m_error)
        return std::nullopt;
    return qt_error_string(m_error);
}

// Links the unnamed file into the folder under a temporary name: a name cannot be given
// over an existing file, so the rename that follows is what replaces the target.
bool AtomicFile::giveName()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const QByteArray path = m_folder + '/' + randomTemporaryName();
        int linked =
            ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) // no /proc: the direct way needs more rights
            linked = ::linkat(m_fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH);
        if (linked == 0) {
            m_temporary = path;
            return true;
        }
        if (errno != EEXIST)
            return fail(errno);
    }
    return fail(EEXIST);
}

// A replaced file keeps its permissions, and its owner where this user may give it.
void AtomicFile::keepOwnerAndMode()
{
    struct stat target = {};
    if (::stat(m_target.constData(), &target) != 0 || !S_ISREG(target.st_mode))
        return;
    ::fchmod(m_fd, target.st_mode & 07777);
    struct stat written = {};
    if (::fstat(m_fd, &written) == 0 &&
        (written.st_uid != target.st_uid || written.st_gid != target.st_gid) &&
        ::fchown(m_fd, target.st_uid, target.st_gid) == 0)
        ::fchmod(m_fd, target.st_mode & 07777); // a change of owner clears set-id bits
}

bool AtomicFile::seek(qint64 pos)
{
    if (m_fd < 0 || !flushBuffer())
        return false;
    if (::lseek(m_fd, off_t(pos), SEEK_SET) < 0)
        return fail(errno);
    return QIODevice::seek(pos);
}

qint64 AtomicFile::readData(char *, qint64)
{
    return -1;
}

qint64 AtomicFile::writeData(const char *data, qint64 size)
{
    if (m_error || m_fd < 0)
        return -1;
    m_size = std::max(m_size, pos() + size);
    m_buffer.append(data, size);
    if (m_buffer.size() >= BufferSize && !flushBuffer())
        return -1;
    return size;
}

bool AtomicFile::flushBuffer()
{
    const char *next = m_buffer.constData();
    size_t left = size_t(m_buffer.size());
    while (left > 0) {
        const ssize_t written = m_calls.write(m_fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return fail(errno);
        if (written == 0) // a file that takes no more bytes is on a full disk
            return fail(ENOSPC);
        next += written;
        left -= size_t(written);
    }
    m_buffer.clear();
    return true;
}

bool AtomicFile::fail(int error)
{
    if (!m_error)
        m_error = error ? error : EIO;
    setErrorString(qt_error_string(m_error));
    return false;
}

void AtomicFile::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (isOpen())
        QIODevice::close();
}

bool AtomicFile::isTemporaryName(const QString &fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.prismora-[A-Za-z0-9]{6}\\.tmp$"));
    return pattern.match(fileName).hasMatch();
}

void AtomicFile::removeStaleTemporaries(const QString &folder)
{
    const QStringList names =
        QDir(folder).entryList({QStringLiteral(".prismora-*.tmp")},
                               QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isTemporaryName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder + u'/' + name);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save holds the lock on its file until the file is in place; one that is free was
        // left by a save that ended before it could remove it.
        struct stat held = {};
        struct stat named = {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0 &&
            sameFile(held, named))
            ::unlink(path.constData());
        ::close(fd);
    }
}

} // namespace prismora
