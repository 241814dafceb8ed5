#include "platform/OfficeSpreadsheet.h"

#include "platform/Resources.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <dlfcn.h>

#include <atomic>

namespace {

// The office's runtime libraries that the module is linked with. They are
// loaded from the office found before the module, so that the module runs
// with the office's own copies wherever the office is installed.
constexpr const char* kRuntimeLibraries[] = {"libuno_sal.so.3", "libuno_salhelpergcc3.so.3", "libuno_cppu.so.3",
                                             "libuno_cppuhelpergcc3.so.3"};
constexpr const char* kModuleFile = "libsolvane_office.so";

// The folder of this library, where the module is built and installed.
QString OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OfficeSpreadsheetConnector), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

class OfficeLoader : public SpreadsheetConnector {
public:
    std::unique_ptr<SpreadsheetApplication> Attach() override
    {
        m_problem.clear();
        SpreadsheetConnector* module = Module();
        return module ? module->Attach() : nullptr;
    }
    std::unique_ptr<SpreadsheetApplication> Create() override
    {
        m_problem.clear();
        SpreadsheetConnector* module = Module();
        if (!module)
            return nullptr;
        std::unique_ptr<SpreadsheetApplication> application = module->Create();
        if (!application)
            m_problem = module->Unavailable();
        return application;
    }
    std::string Unavailable() const override { return m_problem; }
    void Cancel() override
    {
        if (SpreadsheetConnector* module = m_module.load())
            module->Cancel();
    }
    void Abandon() override
    {
        if (SpreadsheetConnector* module = m_module.load())
            module->Abandon();
    }

private:
    // The module's connector for the office now on PATH; null (with the
    // problem noted) when there is no office or no module.
    SpreadsheetConnector* Module()
    {
        std::optional<OfficeInstallation> office = FindOffice();
        if (!office)
            return nullptr;   // not installed: the caller's own message says so
        m_office = *office;
        if (!m_module && m_loadError.isEmpty())
            Load();
        if (!m_module)
            m_problem = LoadQString(kOfficeNoLink).arg(m_loadError).toStdString();
        return m_module.load();
    }
    void Load()
    {
        for (const char* library : kRuntimeLibraries) {
            const QString path = QDir(m_office.programDir).filePath(QString::fromLatin1(library));
            if (QFileInfo::exists(path))
                dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_GLOBAL);
        }
        const QString path = QDir(OwnFolder()).filePath(QString::fromLatin1(kModuleFile));
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* error = dlerror();
            m_loadError = error ? QString::fromLocal8Bit(error) : path;
            return;
        }
        // The module stays loaded: the office's runtime does not survive
        // being unloaded.
        auto entry = reinterpret_cast<OfficeConnectorEntry>(dlsym(handle, kOfficeConnectorEntry));
        if (!entry) {
            m_loadError = path;
            return;
        }
        m_module = entry(&m_office, &OfficeSpreadsheetSettings());
        if (!m_module)
            m_loadError = path;
    }

    OfficeInstallation m_office;
    // Read by Cancel and Abandon from the window's thread.
    std::atomic<SpreadsheetConnector*> m_module{nullptr};
    QString m_loadError;
    std::string m_problem;
};

} // namespace

OfficeSettings& OfficeSpreadsheetSettings()
{
    static OfficeSettings settings;
    return settings;
}

std::optional<OfficeInstallation> FindOffice()
{
    for (const char* name : {"soffice", "libreoffice"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (found.isEmpty())
            continue;
        // The launcher on PATH is usually a link into the office's program
        // folder, which holds what a connection needs.
        const QFileInfo launcher(QFileInfo(found).canonicalFilePath());
        const QDir program = launcher.absoluteDir();
        if (program.exists(QStringLiteral("fundamentalrc")) && program.exists(QStringLiteral("unorc"))
            && program.exists(QStringLiteral("types.rdb")))
            return OfficeInstallation{launcher.absoluteFilePath(), program.absolutePath()};
    }
    return std::nullopt;
}

SpreadsheetConnector& OfficeSpreadsheetConnector()
{
    static OfficeLoader loader;
    return loader;
}
