#include "platform/BackgroundLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

#include <string>
#include <vector>

CBackgroundLoad::CBackgroundLoad(const QStringList& files)
{
    std::vector<std::string> paths;
    for (const QString& file : files)
        paths.push_back(QFile::encodeName(file).toStdString());
    if (paths.empty())
        return;
    m_thread = std::thread([this, paths = std::move(paths)] {
        int loaded = 0;
        for (const std::string& path : paths) {
            // Every symbol is bound here, not at its first call on the other
            // thread. The handle is never closed: the library stays loaded
            // for the process, as the toolkit keeps its plugins.
            if (dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr)
                ++loaded;
        }
        m_loaded = loaded;
    });
}

CBackgroundLoad::~CBackgroundLoad()
{
    Wait();
}

int CBackgroundLoad::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_loaded;
}

QStringList CBackgroundLoad::PrintSupportPlugins()
{
    QStringList files;
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        const QDir dir(folder + QStringLiteral("/printsupport"));
        for (const QString& name : dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::Readable, QDir::Name))
            files.append(dir.filePath(name));
    }
    return files;
}
