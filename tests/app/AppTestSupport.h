#pragma once
// What the application tests share: a settings file of their own, message
// boxes that answer from a script and are recorded, and an application
// started without a display, a single-instance socket or a first drawing.

#include "app/SolvaneApp.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/Resources.h"
#include "platform/WaitCursor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

// Settings go to a file of the test's own, empty at the start.
class ScopedProfile {
public:
    ScopedProfile()
    {
        EXPECT_TRUE(m_dir.isValid());
        SetProfilePath(m_dir.filePath("Solvane.ini"));
    }
    ~ScopedProfile() { SetProfilePath(QString()); }
    QString Path() const { return m_dir.filePath("Solvane.ini"); }

private:
    QTemporaryDir m_dir;
};

// Every message box is recorded and answered with the next scripted answer
// (IDOK, or Cancel where there is one, when the script is out).
class MessageRecorder {
public:
    MessageRecorder()
    {
        m_previous = SetMessageBoxHandler([this](const QString& text, UINT type) {
            texts.push_back(text);
            types.push_back(type);
            busy.push_back(CWaitCursor::IsShown());
            if (!answers.empty()) {
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
        });
    }
    ~MessageRecorder() { SetMessageBoxHandler(m_previous); }

    // A text shown that is the string of the id, or begins with it on a
    // line of its own (a message about a file names the file below).
    bool Shown(UINT id) const
    {
        const QString text = LoadQString(id);
        for (const QString& t : texts) {
            if (t == text || t.startsWith(text + QLatin1Char('\n')))
                return true;
        }
        return false;
    }
    // The first line of each text shown.
    std::vector<QString> FirstLines() const
    {
        std::vector<QString> out;
        for (const QString& t : texts)
            out.push_back(t.section(QLatin1Char('\n'), 0, 0));
        return out;
    }

    std::vector<QString> texts;
    std::vector<UINT> types;
    // Whether the wait cursor was shown while each was asked.
    std::vector<bool> busy;
    std::deque<int> answers;

private:
    MessageBoxHandler m_previous;
};

// Writes a file of the given bytes.
inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

// An application started with the arguments, standalone, doing nothing at
// start-up unless told to.
inline std::unique_ptr<CSolvaneApp> StartApp(const QStringList& arguments = {}, int windowAtStartUp = 2,
                                             const std::function<void(CSolvaneApp&)>& prepare = {})
{
    WriteProfileInt("ApplicationDefaults", "WindowAtStartUp", windowAtStartUp);
    auto app = std::make_unique<CSolvaneApp>();
    app->m_instanceSocketPath = QString();
    if (prepare)
        prepare(*app);
    if (!app->InitInstance(arguments))
        app.reset();
    return app;
}
