/*
 * Builds data file paths from a base path, the sensor name and the extension. It also returns
 * refusal messages for unsafe names, extensions and paths; each check gives an empty text when it
 * passes.
 */
#include "core/OutputNaming.h"

#include "core/ProductParameterRules.h"

#include <QDir>

namespace recording {

namespace {

const QString kNotDone = QStringLiteral("\nRecording will not be done.");

bool IsSeparator(QChar c)
{
#ifdef Q_OS_WIN
    return c == u'\\' || c == u'/';
#else
    return c == u'/';
#endif
}

} // namespace

QChar PathSeparator()
{
    return QDir::separator();
}

QString AutomaticBasePath(const QString& outputDirectory,
                          const std::array<int32_t, 10>& enableProductParameter,
                          const std::array<QString, 11>& values)
{
    QString base = outputDirectory;
    // An empty directory yields the separator alone, so the base starts at the root.
    if (base.isEmpty() || !IsSeparator(base.back()))
        base += PathSeparator();
    // values is indexed 1-10 and the flags 0-9. With parameters 2 and 5 enabled as "A" and "B",
    // "/data" becomes "/data/A_B_".
    for (int p = 1; p <= 10; ++p)
        if (enableProductParameter[p - 1] == 1 && !values[p].isEmpty())
            base += values[p] + QLatin1Char('_');
    return base;
}

QString ManualBasePath(const QString& chosen)
{
    // Separators are made native first so that IsSeparator recognises them on Windows.
    const QString path = QDir::toNativeSeparators(chosen);
    qsizetype nameStart = path.size();
    while (nameStart > 0 && !IsSeparator(path[nameStart - 1]))
        --nameStart;
    // The search starts after the last separator: "/d.x/run.1.csv" gives "/d.x/run".
    const qsizetype dot = path.indexOf(QLatin1Char('.'), nameStart);
    return dot < 0 ? path : path.left(dot);
}

QString SensorFilePath(const QString& base, const QString& sensorName, const QString& extension)
{
    QString path = base;
    // Automatic bases already end in '_': "/data/A_" with "S1" and "dat" gives "/data/A_S1.dat".
    if (!path.endsWith(QLatin1Char('_')))
        path += QLatin1Char('_');
    path += sensorName;
    path += QLatin1Char('.');
    path += extension;
    return path;
}

QString CheckSensorName(int n, const QString& name)
{
    if (!app::HasRefusedCharacter(name))
        return {};
    return app::RefusedSignsMessage() + QStringLiteral(" in the name of Sensor ") + QString::number(n) +
           QLatin1Char('.') + kNotDone;
}

QString CheckFileExtension(const QString& extension)
{
    if (!app::HasRefusedCharacter(extension))
        return {};
    return app::RefusedSignsMessage() + QStringLiteral(" in the file extension.") + kNotDone;
}

QString CheckDataFilePaths(const SensorTexts& paths, const SensorFlags& enabled)
{
    for (int m = 1; m <= 8; ++m) {
        if (!enabled[m])
            continue;
        // The limit counts UTF-8 bytes, so non-ASCII characters use it up faster.
        if (paths[m].toUtf8().size() > kMaxPathBytes)
            return QStringLiteral("The data file name is too long:\n") + paths[m] + kNotDone;
        // Each enabled sensor is compared only with earlier ones, so a clash names the lower
        // sensor first.
        for (int n = 1; n < m; ++n)
            if (enabled[n] && SamePath(paths[n], paths[m]))
                return QStringLiteral("Sensors %1 and %2 would write into the same file:\n").arg(n).arg(m) +
                       paths[m] + kNotDone;
    }
    return {};
}

bool SamePath(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return a.compare(b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace recording
