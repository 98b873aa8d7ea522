#pragma once

#include <QFile>
#include <QIODevice>

#include <functional>

// A photo file for Qt's image reader, which cannot be stopped in a decode: once cancelled
// answers true, every read fails, so the decode ends at its next read, within the photo.
// Reads go through readData one by one (it is opened unbuffered), and it is no QFileDevice,
// so that no reader maps the file and decodes from memory without reading.
class CancellableFile : public QIODevice
{
public:
    // cancelled is asked on each read, on the reading thread.
    CancellableFile(const QString &path, const std::function<bool()> &cancelled);
    ~CancellableFile() override;

    // Opens the file for reading; its error string says why not.
    bool open();
    // Whether a read failed because cancelled answered true.
    bool wasCancelled() const { return m_stopped; }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;
    void close() override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QFile m_file;
    const std::function<bool()> m_cancelled;
    bool m_stopped = false;
};
