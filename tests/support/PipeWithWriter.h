#pragma once
// A pipe under a file's name for the tests of readers that must never wait
// on one, with a writer standing ready so that a reader that does open it
// reads rather than waiting for ever.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <csignal>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

// A pipe under a picture's name (or any file's), with a writer that hands the picture's
// bytes to whoever opens the pipe to read and then closes it: a reader that
// took the pipe for a file would read the picture (and would wait for ever
// were there no writer). Whether or not anyone read, the writer is let go at
// the end.
class PipeWithWriter {
public:
    PipeWithWriter(const QString& path, const QByteArray& bytes) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([name = m_path, bytes] {
            // A reader that closes at once gives a write error, not the
            // end of the test program.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            const int fd = ::open(name.constData(), O_WRONLY);
            if (fd < 0)
                return;
            const ssize_t written = ::write(fd, bytes.constData(), std::size_t(bytes.size()));
            (void)written;
            ::close(fd);
        });
    }
    ~PipeWithWriter()
    {
        if (!m_made)
            return;
        // A reader of our own lets a writer still waiting for one go.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
        m_writer.join();
        if (fd >= 0)
            ::close(fd);
    }
    PipeWithWriter(const PipeWithWriter&) = delete;
    PipeWithWriter& operator=(const PipeWithWriter&) = delete;

    bool Made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::thread m_writer;
};
