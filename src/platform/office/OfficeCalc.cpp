// The spreadsheet application over LibreOffice Calc. A workbook is a Calc
// document of the office's Desktop, a worksheet one of its sheets. Names
// given to cells are named ranges of the sheet they were written on, so
// that two sheets of a workbook each keep their own cells of one name; the
// office moves a name with its cell. Cells are written as text in blocks:
// values and number formats wait in the workbook until SetVisible delivers
// them, a few thousand rows of a rectangle of cells in one request, so that
// no request of a long copy comes near the time limit of one.

#include "platform/office/OfficeSession.h"

#include "platform/CodePage.h"
#include "platform/Resources.h"

#include <com/sun/star/awt/SystemDependentXWindow.hpp>
#include <com/sun/star/awt/XSystemDependentWindowPeer.hpp>
#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/SystemDependent.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/sheet/Border.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeReferrer.hpp>
#include <com/sun/star/sheet/XNamedRanges.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/CellAddress.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/table/XTableColumns.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <QDir>
#include <QLocale>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>

#include <signal.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace office {
namespace {

using namespace css;
using rtl::OUString;

// ---- cell addresses

QString ColumnLetters(int column)
{
    QString letters;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

// An A1 address: one to three column letters and a row from 1, within the
// office's sheet (16384 columns, 1048576 rows).
bool ParseAddress(const QString& text, int& column, int& row)
{
    static const QRegularExpression a1(QStringLiteral("^([A-Z]{1,3})([1-9][0-9]{0,6})$"));
    const QRegularExpressionMatch match = a1.match(text);
    if (!match.hasMatch())
        return false;
    int c = 0;
    for (QChar letter : match.capturedView(1))
        c = c * 26 + (letter.unicode() - u'A' + 1);
    const int r = match.capturedView(2).toInt();
    if (c > 16384 || r > 1048576)
        return false;
    column = c - 1;
    row = r - 1;
    return true;
}

// A cell (A1) or a rectangle of cells (A1:F1) by its first and last cell.
bool ParseRange(const QString& text, int& column, int& row, int& columns, int& rows)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        columns = rows = 1;
        return ParseAddress(text, column, row);
    }
    int lastColumn = 0, lastRow = 0;
    if (!ParseAddress(text.left(colon), column, row) || !ParseAddress(text.mid(colon + 1), lastColumn, lastRow)
        || lastColumn < column || lastRow < row)
        return false;
    columns = lastColumn - column + 1;
    rows = lastRow - row + 1;
    return true;
}

// One cell, or a row of cells, in the office's own notation, which named
// ranges take whatever notation the user chose: $'Sheet'.$C$4 or
// $'Sheet'.$A$4:$F$4.
QString CellReference(QString sheet, int column, int row, int columns = 1)
{
    sheet.replace(QLatin1Char('\''), QStringLiteral("''"));
    QString reference = QStringLiteral("$'") + sheet + QStringLiteral("'.$") + ColumnLetters(column) + QLatin1Char('$')
                        + QString::number(row + 1);
    if (columns > 1)
        reference += QStringLiteral(":$") + ColumnLetters(column + columns - 1) + QLatin1Char('$') + QString::number(row + 1);
    return reference;
}

// How many rows of cells one request to the office writes, and how many
// names it gives, at most: a long copy is many requests, each well within
// the time limit of one, with the copy's progress shown between them. The
// office takes longer over each request for names the more names the sheet
// has (not over each name), so names go in larger parts.
constexpr int kRowsPerRequest = 4000;
constexpr int kNamesPerRequest = 16384;
// How many names one request finds the cells of (a formula for each).
constexpr size_t kNamesFoundPerRequest = 8192;

// The rectangles that cover a set of cells (row, column) exactly: runs of
// neighbouring columns in a row, each run joined with the same run of the
// rows above it.
struct Block {
    int top, left, bottom, right;
};
std::vector<Block> Blocks(const std::set<std::pair<int, int>>& cells)
{
    std::vector<Block> done;
    std::map<std::pair<int, int>, Block> open;   // by first and last column
    auto it = cells.begin();
    while (it != cells.end()) {
        const int row = it->first;
        std::map<std::pair<int, int>, Block> next;
        while (it != cells.end() && it->first == row) {
            const int left = it->second;
            int right = left;
            for (++it; it != cells.end() && it->first == row && it->second == right + 1; ++it)
                ++right;
            auto above = open.find({left, right});
            if (above != open.end() && above->second.bottom == row - 1) {
                Block grown = above->second;
                grown.bottom = row;
                open.erase(above);
                next[{left, right}] = grown;
            } else {
                next[{left, right}] = Block{row, left, row, right};
            }
        }
        for (const auto& [span, block] : open)
            done.push_back(block);
        open = std::move(next);
    }
    for (const auto& [span, block] : open)
        done.push_back(block);
    return done;
}

// ---- showing a workbook

// Whether the office has a window system plug-in at all: an office built
// without windows (Debian's "nogui" packages) has none and draws only into
// memory.
bool HasWindowPlugin(const OfficeInstallation& office)
{
    return !QDir(office.programDir)
                .entryList({QStringLiteral("libvclplug_*")}, QDir::Files | QDir::NoDotAndDotDot)
                .isEmpty();
}

// Whether the office's window lives on a screen: one drawn only into
// memory (headless) has neither display nor window handle.
bool OnAScreen(const Reference<awt::XWindow>& window)
{
    Reference<awt::XSystemDependentWindowPeer> peer(window, uno::UNO_QUERY);
    if (!peer.is())
        return false;
    const uno::Any handle = peer->getWindowHandle(uno::Sequence<sal_Int8>(16), lang::SystemDependent::SYSTEM_XWINDOW);
    awt::SystemDependentXWindow system;
    return (handle >>= system) && (system.DisplayPointer != 0 || system.WindowHandle != 0);
}

// ---- what one copy keeps

template <class T>
Reference<T> Query(const Reference<uno::XInterface>& object)
{
    return Reference<T>(object, uno::UNO_QUERY_THROW);
}

// A workbook during one copy: the sheets and names met so far, and the
// cells waiting to be written.
struct Book {
    Reference<sheet::XSpreadsheetDocument> document;
    // Made for this copy and hidden until the copy shows it.
    bool madeHere = false;
    bool shown = false;
    // Sheets added to it for this copy.
    std::vector<Reference<sheet::XSpreadsheet>> added;
    std::map<int, Reference<sheet::XSpreadsheet>> sheets;   // by position from 0
    std::map<int, QString> sheetNames;
    std::map<QString, sal_Int32> formatKeys;
    Reference<sheet::XNamedRanges> names;   // workbook-wide
    std::optional<std::set<QString>> nameSet;
    struct Pending {
        std::optional<QString> format;
        std::optional<QString> value;
    };
    std::map<std::tuple<int, int, int>, Pending> pending;   // sheet, row, column
    // Names to give to cells of a sheet, with the sheet's own names: by
    // sheet position, name -> the first cell and how many cells of its row
    // the name takes.
    struct NameAt {
        int row, column, columns;
    };
    struct Naming {
        Reference<sheet::XNamedRanges> names;
        std::map<QString, NameAt> cells;
    };
    std::map<int, Naming> naming;
    // How far the delivery has come, for the copy's progress.
    std::function<void(double)> progress;
    std::size_t deliveredRows = 0, rowsToDeliver = 0;
    void Delivered(std::size_t rows)
    {
        deliveredRows += rows;
        if (progress && rowsToDeliver > 0)
            progress(std::min(1.0, double(deliveredRows) / double(rowsToDeliver)));
    }

    Reference<sheet::XSpreadsheet> SheetAt(int index)
    {
        Reference<sheet::XSpreadsheet>& sheet = sheets[index];
        if (!sheet.is())
            sheet.set(Query<container::XIndexAccess>(document->getSheets())->getByIndex(index), uno::UNO_QUERY_THROW);
        return sheet;
    }
    QString SheetName(int index)
    {
        auto known = sheetNames.find(index);
        if (known != sheetNames.end())
            return known->second;
        return sheetNames[index] = ToQString(Query<container::XNamed>(SheetAt(index))->getName());
    }
    const std::set<QString>& NameSet()
    {
        if (!nameSet) {
            names.set(Query<beans::XPropertySet>(document)->getPropertyValue(OUString("NamedRanges")), uno::UNO_QUERY_THROW);
            nameSet.emplace();
            for (const OUString& name : names->getElementNames())
                nameSet->insert(ToQString(name));
        }
        return *nameSet;
    }
    sal_Int32 FormatKey(const QString& format)
    {
        auto known = formatKeys.find(format);
        if (known != formatKeys.end())
            return known->second;
        Reference<util::XNumberFormats> formats = Query<util::XNumberFormatsSupplier>(document)->getNumberFormats();
        sal_Int32 key = formats->queryKey(ToOUString(format), lang::Locale(), false);
        if (key < 0)
            key = formats->addNew(ToOUString(format), lang::Locale());
        return formatKeys[format] = key;
    }
    // Gives the names that wait, for each sheet and column of cells (or
    // of rows of cells) at once: the office would take a request for each
    // name, each slower than the last as the names pile up. For a column
    // of cells, a column put in before it for a moment holds the names
    // beside their cells, and the office names every cell (or row of
    // cells) after its title, a few thousand in one request; the column
    // goes again and the names stay with their cells. A name the office
    // did not take that way is given on its own, which says why when it is
    // refused.
    void DeliverNames(OfficeSession& session)
    {
        // The office holds only so many names in a sheet, and a request that
        // would give one more never ends: such a copy is refused before any
        // name is given, the workbook as it was.
        for (auto& entry : naming) {
            Naming& names = entry.second;
            if (names.cells.empty())
                continue;
            std::set<QString> all;
            for (const OUString& name : session.Call([&] { return names.names->getElementNames(); }))
                all.insert(ToQString(name));
            for (const auto& cell : names.cells)
                all.insert(cell.first);
            if (all.size() > std::size_t(kOfficeMostNamesInASheet)) {
                const QString sheetName = session.Call([&] { return SheetName(entry.first); });
                QString text = LoadQString(kOfficeTooManyNames);
                text = text.arg(QLocale().toString(kOfficeMostNamesInASheet), QLocale().toString(qlonglong(all.size())), sheetName);
                throw CSpreadsheetException(text.toStdString());
            }
        }
        for (auto& entry : naming) {
            const int index = entry.first;
            Naming& names = entry.second;
            if (names.cells.empty())
                continue;
            // (column, columns) -> row -> name
            std::map<std::pair<int, int>, std::map<int, QString>> byColumn;
            for (const auto& [name, cell] : names.cells)
                byColumn[{cell.column, cell.columns}][cell.row] = name;
            const Reference<sheet::XSpreadsheet> sheet = session.Call([&] { return SheetAt(index); });
            for (const auto& group : byColumn) {
                const std::pair<int, int> column = group.first;
                const std::map<int, QString>& rows = group.second;
                // A few thousand names to a request.
                for (auto first = rows.begin(); first != rows.end();) {
                    auto last = first;
                    std::size_t count = 0;
                    while (last != rows.end() && count < std::size_t(kNamesPerRequest)) {
                        ++last;
                        ++count;
                    }
                    const std::map<int, QString> part(first, last);
                    try {
                        session.Call([&] { NameColumn(sheet, index, column.first, column.second, part); });
                    } catch (const CSpreadsheetException&) {
                        if (session.Ended())
                            throw;
                        // Left to the names one by one below.
                    }
                    Delivered(count);
                    first = last;
                }
            }
            std::set<QString> made;
            for (const OUString& name : session.Call([&] { return names.names->getElementNames(); }))
                made.insert(ToQString(name));
            const QString sheetName = session.Call([&] { return SheetName(index); });
            for (const auto& cell : names.cells) {
                if (made.count(cell.first))
                    continue;
                session.Call(
                    [&] {
                        names.names->addNewByName(
                            ToOUString(cell.first),
                            ToOUString(CellReference(sheetName, cell.second.column, cell.second.row, cell.second.columns)),
                            table::CellAddress(sal_Int16(index), 0, 0), 0);
                    },
                    kOfficeCellNameRefused, cell.first);
            }
        }
        naming.clear();
    }
    // Names the cells of one column, or each row's cells from that column
    // on (rows -> names), in a few requests.
    void NameColumn(const Reference<sheet::XSpreadsheet>& sheet, int index, int column, int width,
                    const std::map<int, QString>& rows)
    {
        Reference<table::XTableColumns> columns = Query<table::XColumnRowRange>(sheet)->getColumns();
        columns->insertByIndex(column, 1);
        try {
            std::set<std::pair<int, int>> titled;
            for (const auto& [row, name] : rows)
                titled.insert({row, column});
            for (const Block& b : Blocks(titled)) {
                uno::Sequence<uno::Sequence<uno::Any>> titles(b.bottom - b.top + 1);
                for (int r = b.top; r <= b.bottom; ++r) {
                    uno::Sequence<uno::Any> title(1);
                    title.getArray()[0] <<= ToOUString(rows.at(r));
                    titles.getArray()[r - b.top] = title;
                }
                Query<sheet::XCellRangeData>(sheet->getCellRangeByPosition(column, b.top, column, b.bottom))
                    ->setDataArray(titles);
            }
            naming.at(index).names->addNewFromTitles(
                table::CellRangeAddress(sal_Int16(index), column, rows.begin()->first, column + width,
                                        rows.rbegin()->first),
                sheet::Border_LEFT);
        } catch (...) {
            columns->removeByIndex(column, 1);
            throw;
        }
        columns->removeByIndex(column, 1);
    }

    // Writes what waits: the number formats first, then the values, so that
    // each cell has its format before its text as when written one by one.
    // Each request writes a few thousand rows of a rectangle.
    void Deliver(OfficeSession& session)
    {
        std::map<std::pair<int, QString>, std::set<std::pair<int, int>>> formatted;
        std::map<int, std::set<std::pair<int, int>>> valued;
        for (const auto& [at, cell] : pending) {
            const auto& [sheet, row, column] = at;
            if (cell.format)
                formatted[{sheet, *cell.format}].insert({row, column});
            if (cell.value)
                valued[sheet].insert({row, column});
        }
        for (const auto& entry : formatted) {
            const std::pair<int, QString>& key = entry.first;
            const std::vector<Block> blocks = Blocks(entry.second);
            session.Call([&] {
                const uno::Any format(FormatKey(key.second));
                for (const Block& b : blocks) {
                    Query<beans::XPropertySet>(SheetAt(key.first)->getCellRangeByPosition(b.left, b.top, b.right, b.bottom))
                        ->setPropertyValue(OUString("NumberFormat"), format);
                }
            });
        }
        for (const auto& entry : valued) {
            const int sheet = entry.first;
            for (const Block& block : Blocks(entry.second)) {
                for (int top = block.top; top <= block.bottom; top += kRowsPerRequest) {
                    const Block b{top, block.left, std::min(block.bottom, top + kRowsPerRequest - 1), block.right};
                    uno::Sequence<uno::Sequence<uno::Any>> rows(b.bottom - b.top + 1);
                    for (int r = b.top; r <= b.bottom; ++r) {
                        uno::Sequence<uno::Any> row(b.right - b.left + 1);
                        for (int c = b.left; c <= b.right; ++c)
                            row.getArray()[c - b.left] <<= ToOUString(*pending.at({sheet, r, c}).value);
                        rows.getArray()[r - b.top] = row;
                    }
                    // Strings stay text: the office does not read them as input.
                    session.Call([&] {
                        Query<sheet::XCellRangeData>(
                            SheetAt(sheet)->getCellRangeByPosition(b.left, b.top, b.right, b.bottom))
                            ->setDataArray(rows);
                    });
                    Delivered(std::size_t(b.bottom - b.top + 1));
                }
            }
        }
        pending.clear();
    }
};

// One application object: the connection and the workbooks handed out.
struct Link {
    std::shared_ptr<OfficeSession> session;
    const OfficeInstallation* office;
    const OfficeSettings* settings;
    std::vector<std::shared_ptr<Book>> books;

    std::shared_ptr<Book> BookOf(const Reference<sheet::XSpreadsheetDocument>& document)
    {
        for (const std::shared_ptr<Book>& book : books) {
            if (book->document == document)
                return book;
        }
        auto book = std::make_shared<Book>();
        book->document = document;
        books.push_back(book);
        return book;
    }
};

// A sheet as one worksheet object met it, shared with the ranges taken
// from it.
struct SheetState {
    std::shared_ptr<Link> link;
    std::shared_ptr<Book> book;
    Reference<sheet::XSpreadsheet> sheet;
    int index = 0;
    Reference<sheet::XNamedRanges> names;   // the sheet's own
    std::optional<std::set<QString>> nameSet;

    SheetState(std::shared_ptr<Link> l, std::shared_ptr<Book> b, Reference<sheet::XSpreadsheet> s, int i, QString name)
        : link(std::move(l)), book(std::move(b)), sheet(std::move(s)), index(i)
    {
        book->sheets[index] = sheet;
        book->sheetNames[index] = std::move(name);
    }
    std::set<QString>& NameSet()
    {
        if (!nameSet) {
            names.set(Query<beans::XPropertySet>(sheet)->getPropertyValue(OUString("NamedRanges")), uno::UNO_QUERY_THROW);
            nameSet.emplace();
            for (const OUString& name : names->getElementNames())
                nameSet->insert(ToQString(name));
        }
        return *nameSet;
    }

    // Where each name this sheet sees (its own, else the workbook's)
    // points in this sheet, found for all names in a few requests: asked
    // one by one, a large copy would wait for three requests a cell. Formulas in a
    // column put at the sheet's far end for a moment (no cell moves) give
    // each name's row and column, or an error for a name of anything but
    // cells of this sheet. Nothing when the sheet takes no such column (its
    // last column is in use, or it is protected): then each name is asked
    // for on its own.
    // Run outside a run of requests: each part of the names is one request,
    // so that a sheet of many names is found within the time limit of each.
    void FindAll(OfficeSession& session)
    {
        if (found || !findAll)
            return;
        findAll = false;
        const std::vector<QString> all = session.Call([&] {
            std::vector<QString> names(NameSet().begin(), NameSet().end());
            for (const QString& name : book->NameSet()) {
                if (!nameSet->count(name))
                    names.push_back(name);
            }
            return names;
        });
        std::map<QString, std::pair<int, int>> cells;
        if (!all.empty()) {
            Reference<table::XTableColumns> columns;
            int last = 0;
            const bool placed = session.Call([&] {
                try {
                    columns = Query<table::XColumnRowRange>(sheet)->getColumns();
                    last = columns->getCount() - 1;
                    columns->insertByIndex(last, 1);
                } catch (const uno::RuntimeException&) {
                    throw;
                } catch (const uno::Exception&) {
                    return false;
                }
                return true;
            });
            if (!placed)
                return;
            try {
                // Each part's formulas take the places of the part before.
                for (size_t first = 0; first < all.size(); first += kNamesFoundPerRequest) {
                    const size_t count = std::min(kNamesFoundPerRequest, all.size() - first);
                    session.Call([&] {
                        uno::Sequence<uno::Sequence<OUString>> formulas(static_cast<sal_Int32>(count));
                        for (size_t i = 0; i < count; ++i) {
                            const QString& n = all[first + i];
                            const OUString formula =
                                ToOUString(QStringLiteral("=IF(SHEET(%1)=SHEET();ROW(%1)*100000+COLUMN(%1);-1)").arg(n));
                            formulas.getArray()[i] = uno::Sequence<OUString>(&formula, 1);
                        }
                        Reference<table::XCellRange> place = sheet->getCellRangeByPosition(last, 0, last, sal_Int32(count) - 1);
                        Query<sheet::XCellRangeFormula>(place)->setFormulaArray(formulas);
                        const uno::Sequence<uno::Sequence<uno::Any>> values = Query<sheet::XCellRangeData>(place)->getDataArray();
                        for (sal_Int32 i = 0; i < values.getLength() && size_t(i) < count; ++i) {
                            double at = -1;
                            if (values[i].getLength() == 1 && (values[i][0] >>= at) && at >= 100001) {
                                const long long code = (long long)(at);
                                cells[all[first + size_t(i)]] = {int(code / 100000) - 1, int(code % 100000) - 1};
                            }
                        }
                    });
                }
            } catch (...) {
                if (!session.Ended()) {
                    try {
                        session.Call([&] { columns->removeByIndex(last, 1); });
                    } catch (const CSpreadsheetException&) {
                        // Gone with the connection: nothing more to do.
                    }
                }
                throw;
            }
            session.Call([&] { columns->removeByIndex(last, 1); });
        }
        found = std::move(cells);
    }
    std::optional<std::map<QString, std::pair<int, int>>> found;
    bool findAll = true;
};

QString FromCString(const CString& text)
{
    return CodePage::ToQString(text);
}

// ---- the application's objects

class CalcRange : public SpreadsheetRange {
public:
    CalcRange(std::shared_ptr<SheetState> from, int sheet, int row, int column, int rows = 1, int columns = 1)
        : m_from(std::move(from)), m_sheet(sheet), m_row(row), m_column(column), m_rows(rows), m_columns(columns) {}

    // A plain name (letters, digits and "_") of a cell, or of a row of
    // cells, of the sheet waits with the values, to be given with the
    // other names of its column at once; any other is given at once.
    void SetName(const CString& name) override
    {
        const QString text = FromCString(name);
        SheetState& from = *m_from;
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*_[A-Za-z0-9_]*$"));
        const bool later = m_sheet == from.index && m_rows == 1 && plain.match(text).hasMatch();
        from.link->session->Call(
            [&] {
                std::set<QString>& known = from.NameSet();
                const OUString unoName = ToOUString(text);
                // A name given again moves to this cell.
                if (known.count(text)) {
                    from.names->removeByName(unoName);
                    known.erase(text);
                }
                if (from.found)
                    from.found->erase(text);
                Book::Naming& naming = from.book->naming[m_sheet];
                if (later) {
                    naming.names = from.names;
                    naming.cells[text] = {m_row, m_column, m_columns};
                    return;
                }
                naming.cells.erase(text);
                QString reference = CellReference(from.book->SheetName(m_sheet), m_column, m_row, m_columns);
                if (m_rows > 1) {
                    reference = CellReference(from.book->SheetName(m_sheet), m_column, m_row) + QStringLiteral(":$")
                                + ColumnLetters(m_column + m_columns - 1) + QLatin1Char('$')
                                + QString::number(m_row + m_rows);
                }
                from.names->addNewByName(unoName, ToOUString(reference),
                                         table::CellAddress(sal_Int16(from.index), 0, 0), 0);
                known.insert(text);
            },
            kOfficeCellNameRefused, text);
    }
    void SetNumberFormat(const CString& format) override { Cell().format = FromCString(format); }
    void SetValue(const CString& value) override { Cell().value = FromCString(value); }
    std::unique_ptr<SpreadsheetRange> Item(int row, int column) override
    {
        return std::make_unique<CalcRange>(m_from, m_sheet, m_row + row, m_column + column);
    }

    int Sheet() const { return m_sheet; }

private:
    // The format and value of a range go to its first cell; the copy gives
    // them cell by cell.
    Book::Pending& Cell() { return m_from->book->pending[{m_sheet, m_row, m_column}]; }

    std::shared_ptr<SheetState> m_from;
    int m_sheet, m_row, m_column, m_rows, m_columns;
};

class CalcWorksheet : public SpreadsheetWorksheet {
public:
    explicit CalcWorksheet(std::shared_ptr<SheetState> state) : m_state(std::move(state)) {}

    void SetName(const CString& name) override
    {
        const QString text = FromCString(name);
        SheetState& state = *m_state;
        state.link->session->Call([&] {
            Reference<container::XNamed> named = Query<container::XNamed>(state.sheet);
            named->setName(ToOUString(text));
            // The office keeps the old name, without an error, for a name
            // it refuses (one in use, or with characters such as / or :).
            if (ToQString(named->getName()) != text)
                throw Failure(kOfficeSheetNameRefused, text);
            state.book->sheetNames[state.index] = text;
        }, kOfficeSheetNameRefused, text);
    }

    std::unique_ptr<SpreadsheetRange> Range(const CString& nameOrAddress) override
    {
        const QString text = FromCString(nameOrAddress);
        int column = 0, row = 0, columns = 1, rows = 1;
        if (ParseRange(text, column, row, columns, rows))
            return std::make_unique<CalcRange>(m_state, m_state->index, row, column, rows, columns);
        if (std::unique_ptr<SpreadsheetRange> named = Named(text))
            return named;
        throw Failure(kOfficeNoName, text);
    }
    std::unique_ptr<SpreadsheetRange> FindName(const CString& name) override { return Named(FromCString(name)); }
    int MostNames() const override { return kOfficeMostNamesInASheet; }

private:
    // The first cell of a name this sheet sees, or null.
    std::unique_ptr<SpreadsheetRange> Named(const QString& text)
    {
        SheetState& state = *m_state;
        // A name given in this copy and still to be made.
        if (auto naming = state.book->naming.find(state.index); naming != state.book->naming.end()) {
            if (auto cell = naming->second.cells.find(text); cell != naming->second.cells.end())
                return std::make_unique<CalcRange>(m_state, state.index, cell->second.row, cell->second.column, 1,
                                                   cell->second.columns);
        }
        state.FindAll(*state.link->session);
        return state.link->session->Call([&]() -> std::unique_ptr<SpreadsheetRange> {
            if (state.found) {
                auto cell = state.found->find(text);
                if (cell == state.found->end())
                    return nullptr;
                return std::make_unique<CalcRange>(m_state, state.index, cell->second.first, cell->second.second);
            }
            const OUString name = ToOUString(text);
            if (state.NameSet().count(text)) {
                if (auto range = Resolve(state.names->getByName(name)))
                    return range;
            }
            // A workbook-wide name, as workbooks linked before had, serves
            // the sheet it points into.
            if (state.book->NameSet().count(text)) {
                auto range = Resolve(state.book->names->getByName(name));
                if (range && range->Sheet() == state.index)
                    return range;
            }
            return nullptr;
        });
    }

    // The cell a named range points to now; null for a name of anything
    // but cells.
    std::unique_ptr<CalcRange> Resolve(const uno::Any& named) const
    {
        Reference<sheet::XCellRangeReferrer> referrer(named, uno::UNO_QUERY);
        Reference<table::XCellRange> cells = referrer.is() ? referrer->getReferredCells() : nullptr;
        if (!cells.is())
            return nullptr;
        const table::CellRangeAddress at = Query<sheet::XCellRangeAddressable>(cells)->getRangeAddress();
        return std::make_unique<CalcRange>(m_state, at.Sheet, at.StartRow, at.StartColumn);
    }

    std::shared_ptr<SheetState> m_state;
};

class CalcWorksheets : public SpreadsheetWorksheets {
public:
    CalcWorksheets(std::shared_ptr<Link> link, std::shared_ptr<Book> book, Reference<sheet::XSpreadsheets> sheets)
        : m_link(std::move(link)), m_book(std::move(book)), m_sheets(std::move(sheets)) {}

    std::unique_ptr<SpreadsheetWorksheet> Item(const CString& name) override
    {
        const QString text = FromCString(name);
        return m_link->session->Call([&] {
            const OUString unoName = ToOUString(text);
            if (!m_sheets->hasByName(unoName))
                throw Failure(kOfficeNoSheet, text);
            Reference<sheet::XSpreadsheet> sheet(m_sheets->getByName(unoName), uno::UNO_QUERY_THROW);
            const int index = Query<sheet::XCellRangeAddressable>(sheet)->getRangeAddress().Sheet;
            return Make(sheet, index, text);
        });
    }
    std::unique_ptr<SpreadsheetWorksheet> Item(int position) override
    {
        return m_link->session->Call([&] {
            Reference<container::XIndexAccess> byIndex = Query<container::XIndexAccess>(m_sheets);
            if (position < 1 || position > byIndex->getCount())
                throw Failure(kOfficeNoSheet, QString::number(position));
            Reference<sheet::XSpreadsheet> sheet(byIndex->getByIndex(position - 1), uno::UNO_QUERY_THROW);
            return Make(sheet, position - 1, ToQString(Query<container::XNamed>(sheet)->getName()));
        });
    }
    // A new last sheet, named "Sheet" and the first free number.
    std::unique_ptr<SpreadsheetWorksheet> Add() override
    {
        return m_link->session->Call([&] {
            std::set<QString> taken;
            for (const OUString& name : m_sheets->getElementNames())
                taken.insert(ToQString(name));
            const int count = Query<container::XIndexAccess>(m_sheets)->getCount();
            int number = count + 1;
            while (taken.count(QStringLiteral("Sheet%1").arg(number)))
                ++number;
            const QString name = QStringLiteral("Sheet%1").arg(number);
            m_sheets->insertNewByName(ToOUString(name), sal_Int16(count));
            Reference<sheet::XSpreadsheet> sheet(m_sheets->getByName(ToOUString(name)), uno::UNO_QUERY_THROW);
            m_book->added.push_back(sheet);
            return Make(sheet, count, name);
        });
    }

private:
    std::unique_ptr<SpreadsheetWorksheet> Make(const Reference<sheet::XSpreadsheet>& sheet, int index, const QString& name)
    {
        return std::make_unique<CalcWorksheet>(std::make_shared<SheetState>(m_link, m_book, sheet, index, name));
    }

    std::shared_ptr<Link> m_link;
    std::shared_ptr<Book> m_book;
    Reference<sheet::XSpreadsheets> m_sheets;
};

class CalcWorkbook : public SpreadsheetWorkbook {
public:
    CalcWorkbook(std::shared_ptr<Link> link, std::shared_ptr<Book> book) : m_link(std::move(link)), m_book(std::move(book)) {}

    std::unique_ptr<SpreadsheetWorksheets> Worksheets() override
    {
        Reference<sheet::XSpreadsheets> sheets = m_link->session->Call([&] { return m_book->document->getSheets(); });
        return std::make_unique<CalcWorksheets>(m_link, m_book, sheets);
    }

private:
    std::shared_ptr<Link> m_link;
    std::shared_ptr<Book> m_book;
};

// The Calc documents among the Desktop's components, in its order.
std::vector<Reference<sheet::XSpreadsheetDocument>> Spreadsheets(const OfficeSession& session)
{
    std::vector<Reference<sheet::XSpreadsheetDocument>> found;
    Reference<container::XEnumeration> components = session.Desktop()->getComponents()->createEnumeration();
    while (components->hasMoreElements()) {
        Reference<sheet::XSpreadsheetDocument> document(components->nextElement(), uno::UNO_QUERY);
        if (document.is())
            found.push_back(document);
    }
    return found;
}

class CalcWorkbooks : public SpreadsheetWorkbooks {
public:
    explicit CalcWorkbooks(std::shared_ptr<Link> link) : m_link(std::move(link)) {}

    int Count() override
    {
        return m_link->session->Call([&] { return int(Spreadsheets(*m_link->session).size()); });
    }
    // A new document, hidden until the copy is shown (an office without
    // windows cannot make one otherwise).
    std::unique_ptr<SpreadsheetWorkbook> Add() override
    {
        std::shared_ptr<Book> book = m_link->session->Call([&] {
            beans::PropertyValue hidden;
            hidden.Name = "Hidden";
            hidden.Value <<= true;
            Reference<lang::XComponent> component = m_link->session->Desktop()->loadComponentFromURL(
                OUString("private:factory/scalc"), OUString("_blank"), 0, uno::Sequence<beans::PropertyValue>(&hidden, 1));
            std::shared_ptr<Book> made = m_link->BookOf(Query<sheet::XSpreadsheetDocument>(component));
            made->madeHere = true;
            return made;
        });
        return std::make_unique<CalcWorkbook>(m_link, book);
    }

private:
    std::shared_ptr<Link> m_link;
};

class CalcApplication : public SpreadsheetApplication {
public:
    explicit CalcApplication(std::shared_ptr<Link> link) : m_link(std::move(link)) {}
    // A copy that ended before it was shown leaves the user's workbooks as
    // they were: a workbook made for it holds nothing of the user's and
    // could never be seen, so it is closed; sheets added for it to a
    // workbook of the user's are removed again.
    ~CalcApplication() override
    {
        // A copy asked to stop still tidies up what it added.
        m_link->session->Resume();
        for (const std::shared_ptr<Book>& book : m_link->books) {
            if (book->shown || m_link->session->Ended())
                continue;
            try {
                m_link->session->Call([&] {
                    if (book->madeHere) {
                        Query<util::XCloseable>(book->document)->close(true);
                        return;
                    }
                    Reference<sheet::XSpreadsheets> sheets = book->document->getSheets();
                    for (const Reference<sheet::XSpreadsheet>& sheet : book->added)
                        sheets->removeByName(Query<container::XNamed>(sheet)->getName());
                });
            } catch (const CSpreadsheetException&) {
                // Gone with the connection, or refused: nothing more to do.
            }
        }
    }

    std::unique_ptr<SpreadsheetWorkbooks> Workbooks() override { return std::make_unique<CalcWorkbooks>(m_link); }

    // The current document when it is a workbook, else the first workbook.
    std::unique_ptr<SpreadsheetWorkbook> ActiveWorkbook() override
    {
        std::shared_ptr<Book> book = m_link->session->Call([&] {
            Reference<sheet::XSpreadsheetDocument> document(m_link->session->Desktop()->getCurrentComponent(),
                                                            uno::UNO_QUERY);
            if (!document.is()) {
                std::vector<Reference<sheet::XSpreadsheetDocument>> all = Spreadsheets(*m_link->session);
                if (all.empty())
                    throw Failure(kOfficeNoWorkbook);
                document = all.front();
            }
            return m_link->BookOf(document);
        });
        return std::make_unique<CalcWorkbook>(m_link, book);
    }

    // Delivers what waits, then brings each workbook written to the front.
    void SetVisible(bool visible) override
    {
        // The rows of names and of values to deliver, for the progress.
        std::size_t rows = 0;
        for (const std::shared_ptr<Book>& book : m_link->books) {
            for (const auto& entry : book->naming)
                rows += entry.second.cells.size();
            std::set<std::pair<int, int>> valued;
            for (const auto& [at, cell] : book->pending) {
                if (cell.value)
                    valued.insert({std::get<0>(at), std::get<1>(at)});
            }
            rows += valued.size();
        }
        for (const std::shared_ptr<Book>& book : m_link->books) {
            book->progress = m_progress;
            book->deliveredRows = 0;
            book->rowsToDeliver = rows;
        }
        std::size_t delivered = 0;
        for (const std::shared_ptr<Book>& book : m_link->books) {
            book->deliveredRows = delivered;
            book->DeliverNames(*m_link->session);
            book->Deliver(*m_link->session);
            delivered = book->deliveredRows;
            m_link->session->Call([&] {
                if (!visible)
                    return;
                book->shown = true;
                if (!m_link->settings->showsWindows || !HasWindowPlugin(*m_link->office))
                    return;
                Reference<frame::XFrame> frame =
                    Query<frame::XModel>(book->document)->getCurrentController()->getFrame();
                Reference<awt::XWindow> window = frame->getContainerWindow();
                // An office without a screen (headless, or built without
                // windows) ends when asked to show one: it keeps the
                // workbook hidden instead.
                if (!OnAScreen(window))
                    return;
                window->setVisible(true);
                Reference<awt::XTopWindow> top(window, uno::UNO_QUERY);
                if (top.is())
                    top->toFront();
            });
        }
    }
    // Nothing to hand over: the office keeps every workbook open when we let
    // go of it, and it is the user's from then on.
    void SetUserControl(bool) override {}
    void SetProgress(std::function<void(double)> progress) override { m_progress = std::move(progress); }

private:
    std::shared_ptr<Link> m_link;
    std::function<void(double)> m_progress;
};

// ---- reaching the office

bool StillRunning(qint64 pid)
{
    if (pid <= 0 || kill(pid_t(pid), 0) != 0)
        return false;
    // An ended launcher may wait as a zombie until its parent reaps it.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line[close + 2] != 'Z';
}

class CalcConnector : public SpreadsheetConnector {
public:
    CalcConnector(const OfficeInstallation* office, const OfficeSettings* settings) : m_office(office), m_settings(settings) {}

    std::unique_ptr<SpreadsheetApplication> Attach() override
    {
        m_problem.clear();
        m_unanswered = false;
        m_cancelled = false;
        {
            std::lock_guard lock(m_sessionMutex);
            m_session.reset();
        }
        try {
            return Application(OfficeSession::Connect(*m_office, m_settings->pipeName, m_settings->callSeconds));
        } catch (const CSpreadsheetException& error) {
            // Something is there but does not serve us: starting another
            // office would not help.
            m_problem = error.what();
            m_unanswered = true;
            return nullptr;
        }
    }

    // Runs the office's launcher with our pipe: it hands the pipe to an
    // office already running for the same profile and starts one only when
    // none runs. Then waits for the pipe to accept.
    std::unique_ptr<SpreadsheetApplication> Create() override
    {
        if (m_unanswered)
            return nullptr;
        m_problem.clear();
        QProcess launcher;
        launcher.setProgram(m_office->launcher);
        launcher.setArguments(m_settings->startArguments
                              + QStringList{QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                                            QStringLiteral("--accept=pipe,name=%1;urp;StarOffice.ComponentContext")
                                                .arg(QString::fromStdString(m_settings->pipeName))});
        // The office outlives us and must not hold our output open.
        launcher.setStandardInputFile(QProcess::nullDevice());
        launcher.setStandardOutputFile(QProcess::nullDevice());
        launcher.setStandardErrorFile(QProcess::nullDevice());
        qint64 pid = 0;
        if (!launcher.startDetached(&pid)) {
            m_problem = Failure(kOfficeNotStarted).what();
            return nullptr;
        }

        return AwaitOffice(pid);
    }

    std::string Unavailable() const override { return m_problem; }

    void Cancel() override
    {
        m_cancelled = true;
        std::lock_guard lock(m_sessionMutex);
        if (std::shared_ptr<OfficeSession> session = m_session.lock())
            session->Cancel();
    }
    void Abandon() override
    {
        m_cancelled = true;
        std::lock_guard lock(m_sessionMutex);
        if (std::shared_ptr<OfficeSession> session = m_session.lock())
            session->Abandon();
    }

private:
    std::unique_ptr<SpreadsheetApplication> Application(std::shared_ptr<OfficeSession> session)
    {
        if (!session)
            return nullptr;
        // A copy that starts now is not stopped by a request to stop the
        // one before.
        session->Resume();
        {
            std::lock_guard lock(m_sessionMutex);
            m_session = session;
        }
        if (m_cancelled)
            session->Cancel();
        auto link = std::make_shared<Link>();
        link->session = std::move(session);
        link->office = m_office;
        link->settings = m_settings;
        return std::make_unique<CalcApplication>(std::move(link));
    }

    std::unique_ptr<SpreadsheetApplication> AwaitOffice(qint64 launcherPid)
    {
        using Clock = std::chrono::steady_clock;
        // A launcher that handed the pipe to a running office ends at once;
        // the office then accepts within moments. One that ends without an
        // office accepting failed to start it.
        constexpr auto kAfterLauncher = std::chrono::seconds(5);
        const auto deadline = Clock::now() + std::chrono::seconds(std::max(1, m_settings->startSeconds));
        std::optional<Clock::time_point> launcherEnded;
        for (;;) {
            try {
                if (auto application = Application(
                        OfficeSession::Connect(*m_office, m_settings->pipeName, m_settings->callSeconds)))
                    return application;
            } catch (const CSpreadsheetException& error) {
                m_problem = error.what();
                return nullptr;
            }
            const auto now = Clock::now();
            if (now >= deadline) {
                m_problem = Failure(kOfficeNoAccept, QString::number(m_settings->startSeconds)).what();
                return nullptr;
            }
            if (!launcherEnded && !StillRunning(launcherPid))
                launcherEnded = now;
            if (launcherEnded && now - *launcherEnded > kAfterLauncher) {
                m_problem = Failure(kOfficeNotStarted).what();
                return nullptr;
            }
            if (m_cancelled)
                return nullptr;
            QThread::msleep(100);
        }
    }

    const OfficeInstallation* m_office;
    const OfficeSettings* m_settings;
    std::string m_problem;
    bool m_unanswered = false;
    // The connection of the copy running now, for Cancel and Abandon from
    // the window's thread. Not kept beyond the copy: a connection that
    // outlives it would end under a later one (see OfficeSession).
    std::atomic<bool> m_cancelled{false};
    std::mutex m_sessionMutex;
    std::weak_ptr<OfficeSession> m_session;
};

} // namespace
} // namespace office

extern "C" __attribute__((visibility("default"))) SpreadsheetConnector* SolvaneOfficeConnector(
    const OfficeInstallation* office, const OfficeSettings* settings)
{
    static office::CalcConnector connector(office, settings);
    return &connector;
}
