/*
 * Copies a table string character by character, putting the next argument wherever "%s" stands.
 */
#include "widgets/DialogText.h"

#include "platform/Resources.h"

QString LoadFormatted(UINT id, const QStringList& args)
{
    const QString format = LoadQString(id);
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size() && format[i + 1] == QLatin1Char('s')) {
            // A place without an argument is left empty, and surplus arguments are ignored: "%s of
            // %s" with just "A" gives "A of ".
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}
