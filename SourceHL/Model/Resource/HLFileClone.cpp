/*
 * Makes a second copy of a file or folder tree at a new path, as cheaply as the file system
 * allows. A regular file gets a hard link or a copy-on-write clone, and falls back to a byte copy.
 * A folder is rebuilt with each regular file linked and every other entry cloned or recursed into.
 * The target must not exist yet, because each path creates it exclusively. A failure fills the
 * optional reason text, and a failed write to the target also fills the optional errno; nothing
 * newly made is left at the target.
 */
#include "SourceHL/Model/Resource/HLFileClone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setReason(QString *reason, const QString &text)
{
    if (reason)
        *reason = text;
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A failure to write the copy: the system's reason, and its number for the caller's advice.
void writeFailed(QString *reason, int *error, int number)
{
    setReason(reason, systemReason(number));
    if (error)
        *error = number;
}

// A failure to read the source, which the reason names.
QString sourceError(const QString &what, const QString &source, int error)
{
    return QStringLiteral("%1 “%2”: %3").arg(what, source, systemReason(error));
}

// Closes a descriptor once; the result of close on a written file is part of the copy.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    // The descriptor is marked closed before close is called, so the destructor never closes it a
    // second time, even when close fails.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Copies size bytes at the current offsets, first with copy_file_range. If the files don't allow
// that call (another file system, no support, bad arguments), it switches for good to read and
// write through a 64 KiB buffer. It returns false if the source ends early or a call fails for any
// other reason.
bool copyBytes(int in, int out, off_t size)
{
    off_t done = 0;
    bool kernelCopy = true;
    while (done < size) {
        if (kernelCopy) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(size - done), 0);
            if (n > 0) {
                done += n;
                continue;
            }
            if (n == 0)
                return false; // the file shrank while being copied
            if (errno == EINTR)
                continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                return false;
            kernelCopy = false;
            // The kernel copy may already have moved part of the data. Seeking both files to done
            // makes the plain copy resume right after it, e.g. at 131072 after one partial call.
            if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0)
                return false;
        }
        char buffer[1 << 16];
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A write may take fewer bytes than asked, so the loop repeats until the whole chunk read
        // is out.
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, size_t(n - written));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            written += w;
        }
        done += n;
    }
    return true;
}

} // namespace

// The source being at fault leaves error at 0 and puts the source's name in reason. Only failures
// to write the target set error, so the caller can tell the two apart.
bool HLFileClone::cloneFile(const QString &source, const QString &target, QString *reason, int *error)
{
    if (error)
        *error = 0;
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(target);
    // Non-blocking, so that a pipe or device under the name can't stall the import.
    Descriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.get() < 0) {
        setReason(reason, sourceError(QStringLiteral("Cannot open"), source, errno));
        return false;
    }
    struct stat info {};
    if (::fstat(in.get(), &info) != 0) {
        setReason(reason, sourceError(QStringLiteral("Cannot read"), source, errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        setReason(reason, QStringLiteral("“%1” is not a regular file").arg(source));
        return false;
    }
    // O_EXCL turns an existing target into an EEXIST failure instead of overwriting it.
    Descriptor out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.get() < 0) {
        writeFailed(reason, error, errno);
        return false;
    }
    // FICLONE shares the source's blocks where the file system supports it; any failure of it
    // falls to the byte copy.
    bool copied = ::ioctl(out.get(), FICLONE, in.get()) == 0;
    int failure = 0;
    if (!copied) {
        copied = copyBytes(in.get(), out.get(), info.st_size);
        // errno is taken right after the copy, before closing can change it.
        failure = errno;
    }
    // A failed close can mean data was not written. It counts only if the copy itself succeeded,
    // so the copy's own errno is kept otherwise.
    if (!out.close() && copied) {
        copied = false;
        failure = errno;
    }
    if (!copied) {
        ::unlink(to.constData());
        // When no errno was recorded for a failure, EIO is reported.
        writeFailed(reason, error, failure ? failure : EIO);
        return false;
    }
    return true;
}

bool HLFileClone::linkFolder(const QString &source, const QString &target, QString *reason, int *error)
{
    if (error)
        *error = 0;
    // Listed and linked from the folders' own descriptors: no name is looked up twice.
    Descriptor in(::open(QFile::encodeName(source).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (in.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP)
            setReason(reason, QStringLiteral("“%1” is not a folder").arg(source));
        else
            setReason(reason, sourceError(QStringLiteral("Cannot open"), source, errno));
        return false;
    }
    const QByteArray to = QFile::encodeName(target);
    if (::mkdir(to.constData(), 0755) != 0) {
        writeFailed(reason, error, errno);
        return false;
    }
    const Descriptor out(::open(to.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // fdopendir owns the descriptor it is given, so it gets a duplicate. in keeps its own for
    // fstatat and linkat, and closedir closes only the duplicate.
    DIR *dir = out.get() < 0 ? nullptr : ::fdopendir(::dup(in.get()));
    bool ok = dir != nullptr;
    // If the target failed to open, errno belongs to the target; otherwise it comes from dup or
    // fdopendir on the source.
    if (!ok && out.get() < 0)
        writeFailed(reason, error, errno);
    else if (!ok)
        setReason(reason, sourceError(QStringLiteral("Cannot open"), source, errno));
    while (ok) {
        // readdir returns null both at the end and on error; clearing errno first tells the two
        // apart.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0) {
                setReason(reason, sourceError(QStringLiteral("Cannot read"), source, errno));
                ok = false;
            }
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        struct stat info {};
        // An entry may carry no type. fstatat, without following links, settles whether it is a
        // directory or a regular file; anything else stays unknown and goes to cloneFile.
        if (type == DT_UNKNOWN && ::fstatat(in.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
            type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISREG(info.st_mode) ? DT_REG : DT_UNKNOWN;
        // Only a regular file gets a second name; anything else goes to cloneFile, which says
        // why not.
        if (type == DT_REG && ::linkat(in.get(), name, out.get(), name, 0) == 0)
            continue;
        const QString child = QFile::decodeName(name);
        const QString from = QDir(source).filePath(child);
        const QString into = QDir(target).filePath(child);
        // A regular file whose link failed, for example across file systems, is cloned instead.
        // The first failure, nested or not, ends the listing.
        ok = type == DT_DIR ? linkFolder(from, into, reason, error) : cloneFile(from, into, reason, error);
    }
    if (dir)
        ::closedir(dir);
    // Removes the partly built target, including whatever nested calls linked into it.
    if (!ok)
        QDir(target).removeRecursively();
    return ok;
}

bool HLFileClone::linkOrClone(const QString &source, const QString &target, QString *reason)
{
    // Only a regular file gets a second name; anything else goes to cloneFile, which says why not.
    const QByteArray from = QFile::encodeName(source);
    struct stat info {};
    if (::lstat(from.constData(), &info) == 0 && S_ISREG(info.st_mode)
        && ::link(from.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    // A failed link, e.g. across file systems or onto an existing name, also falls to cloneFile;
    // its write errno is not passed on.
    return cloneFile(source, target, reason);
}
