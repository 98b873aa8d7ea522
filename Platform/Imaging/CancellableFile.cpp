#include "Platform/Imaging/CancellableFile.h"

#include <algorithm>

namespace {

constexpr qint64 kPart = qint64(1) << 20;

} // namespace

CancellableFile::CancellableFile(const QString &path, const std::function<bool()> &cancelled)
    : m_file(path)
    , m_cancelled(cancelled)
{
}

CancellableFile::~CancellableFile()
{
    close();
}

bool CancellableFile::open()
{
    if (!m_file.open(QIODevice::ReadOnly)) {
        setErrorString(m_file.errorString());
        return false;
    }
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 CancellableFile::size() const
{
    return m_file.size();
}

bool CancellableFile::seek(qint64 pos)
{
    return QIODevice::seek(pos) && m_file.seek(pos);
}

void CancellableFile::close()
{
    QIODevice::close();
    m_file.close();
}

qint64 CancellableFile::readData(char *data, qint64 maxSize)
{
    // A reader fails on a short read, so a large one (a TIFF's strip may be the whole photo)
    // is made in parts, cancel asked before each.
    qint64 done = 0;
    while (done < maxSize) {
        if (m_stopped || (m_cancelled && m_cancelled())) {
            m_stopped = true;
            setErrorString(QStringLiteral("The read was cancelled"));
            return -1;
        }
        const qint64 read = m_file.read(data + done, std::min(maxSize - done, kPart));
        if (read < 0)
            return done > 0 ? done : read;
        if (read == 0)
            break;
        done += read;
    }
    return done;
}

qint64 CancellableFile::writeData(const char *, qint64)
{
    return -1;
}
