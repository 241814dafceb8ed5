/*
 * Sends both printer lookups through one shared keeper of answers, which asks QPrinterInfo until
 * UseSource puts another source and clock in its place.
 */
#include "document/PrintSystemAnswers.h"

namespace PrintSystemAnswers {
namespace {

QPrinterInfo AskPrintSystem(const Question& question)
{
    return question.isDefault ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(question.name);
}

TimedAnswers<Question, QPrinterInfo>& Kept()
{
    // Built at the first call, and by one thread only, even when several arrive together.
    static TimedAnswers<Question, QPrinterInfo> kept(kLife, &AskPrintSystem);
    return kept;
}

} // namespace

QPrinterInfo DefaultPrinter()
{
    return Kept().Get(Question{true, {}});
}

QPrinterInfo PrinterNamed(const QString& name)
{
    return Kept().Get(Question{false, name});
}

void UseSource(std::function<QPrinterInfo(const Question&)> ask, std::function<Clock::time_point()> now)
{
    Kept().Reset(std::move(ask), std::move(now));
}

void UsePrintSystem()
{
    UseSource(&AskPrintSystem, &Clock::now);
}

} // namespace PrintSystemAnswers
