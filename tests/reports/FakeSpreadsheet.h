/*
 * Puts itself in place as the program's spreadsheet connector for as long as it lives, so that
 * code asking for a spreadsheet reaches it. Attach and Create hand out an application object, from
 * which calls go down through workbooks, a workbook, its sheets and a sheet to a range. These
 * objects hold only a reference to the fake and indexes into its books, so every change lands in
 * the fake, where a test can look it up with Find or Calls. Showing the application can block one
 * thread until another calls Cancel, Abandon or Proceed, and that release stays in force until
 * Rearm.
 */
#pragma once
// A spreadsheet application in memory that records every call made to it:
// workbooks of named sheets, names of cells kept with their sheets, and the
// format and value of each cell. It can be running or not, installed or not, and
// can refuse sheet names as the real one refuses invalid ones.

#include "document/VQReport.h"
#include "reports/Spreadsheet.h"

#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <memory>
#include <set>
#include <string>
#include <vector>

class FakeSpreadsheet : public SpreadsheetConnector {
public:
    struct Cell {
        std::string format;
        std::string value;
    };
    struct Sheet {
        std::string name;
        std::map<std::string, Cell> cells;   // by A1 address
        // Kept apart for each sheet, so two sheets can hold the same name with different
        // addresses.
        std::map<std::string, std::string> names;   // name -> A1 address
    };
    struct Book {
        std::vector<Sheet> sheets;
    };

    // The connector replaced here is put back by the destructor, so fakes that overlap must be
    // destroyed in the reverse order of their making.
    FakeSpreadsheet() { m_previous = SetSpreadsheetConnector(this); }
    ~FakeSpreadsheet() override { SetSpreadsheetConnector(m_previous); }

    // ---- the world
    bool installed = true;
    bool running = false;
    std::vector<Book> books;
    size_t activeBook = 0;
    bool visible = false;
    bool userControl = false;
    std::set<std::string> refusedSheetNames;
    // The most names a sheet holds (0: no limit).
    int mostNames = 0;
    // Why Create fails, when it does and this is not empty.
    std::string unavailable;
    // Every call, in order.
    std::vector<std::string> log;
    // The link mode of this report at each value written.
    const CVQReport* watched = nullptr;
    // One entry for each SetValue call made while watched is set; names and formats add none.
    std::vector<ReportLinkMode> modesWhileWriting;
    // When set, showing the copy waits until the copy is asked to stop
    // (Cancel, or only Abandon when cancelIgnored), then fails as the
    // application's next request would.
    bool hangsWhenShown = false;
    // When set, showing the copy waits until Proceed, then succeeds.
    bool waitsWhenShown = false;
    // Also ends a wait caused by hangsWhenShown, but that call then throws instead of succeeding.
    void Proceed() { Release(true); }
    bool cancelIgnored = false;
    std::atomic<int> cancels{0};
    std::atomic<int> abandons{0};

    // Must come from another thread than the one waiting in SetVisible. The call is counted even
    // when cancelIgnored keeps the wait going.
    void Cancel() override
    {
        ++cancels;
        Release(!cancelIgnored);
    }
    void Abandon() override
    {
        ++abandons;
        Release(true);
    }
    // Showing waits again (for the next copy).
    void Rearm()
    {
        // Without this the flag left by an earlier stop would let the next SetVisible pass its
        // wait at once.
        std::lock_guard lock(m_mutex);
        m_stopped = false;
    }

    // A new workbook holds one sheet.
    Book& NewBook()
    {
        // The reference returned points into the vector, so adding another book can invalidate it.
        books.push_back(Book{{Sheet{"Sheet1", {}, {}}}});
        activeBook = books.size() - 1;
        return books.back();
    }
    // Null when the book, the sheet or the cell is absent. A cell exists once a format or a value
    // was set, so a cell with only a format is found with an empty value.
    const Cell* Find(size_t book, const std::string& sheet, const std::string& address) const
    {
        if (book >= books.size())
            return nullptr;
        for (const Sheet& s : books[book].sheets) {
            if (s.name == sheet) {
                auto it = s.cells.find(address);
                return it == s.cells.end() ? nullptr : &it->second;
            }
        }
        return nullptr;
    }
    // The log entries that start with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& entry : log) {
            // Looks for the prefix at position 0 only. Prefixes can overlap: "Workbooks" also
            // returns "Workbooks.Add", and "Item(" returns the entries of sheets and ranges alike.
            if (entry.rfind(prefix, 0) == 0)
                out.push_back(entry);
        }
        return out;
    }

    std::unique_ptr<SpreadsheetApplication> Attach() override
    {
        log.push_back("Attach");
        // Depends on running alone; installed is not consulted.
        return running ? std::make_unique<App>(*this) : nullptr;
    }
    std::unique_ptr<SpreadsheetApplication> Create() override
    {
        log.push_back("Create");
        if (!installed)
            return nullptr;
        // A later Attach now succeeds. No book is opened, so Count still gives whatever was in
        // books before.
        running = true;
        return std::make_unique<App>(*this);
    }

private:
    // Holds indexes and not pointers, because books and sheets are vectors that may move their
    // elements as they grow. It must not outlive the fake.
    struct Range : SpreadsheetRange {
        Range(FakeSpreadsheet& f, size_t b, size_t s, std::string a) : fake(f), book(b), sheet(s), address(std::move(a)) {}
        void SetName(const CString& name) override
        {
            fake.log.push_back("Range.Name=" + name);
            // A name already on this sheet is moved to the new address.
            fake.books[book].sheets[sheet].names[name] = address;
        }
        void SetNumberFormat(const CString& format) override
        {
            fake.log.push_back("NumberFormat=" + format);
            fake.books[book].sheets[sheet].cells[address].format = format;
        }
        void SetValue(const CString& value) override
        {
            fake.log.push_back("Value=" + value);
            // The address text is the key as it stands: a value set on "A1:B2" is stored under
            // "A1:B2" and not spread over four cells.
            fake.books[book].sheets[sheet].cells[address].value = value;
            if (fake.watched)
                fake.modesWhileWriting.push_back(fake.watched->m_linkMode);
        }
        // The cell at a place from the range's first cell (columns A to Z).
        std::unique_ptr<SpreadsheetRange> Item(int row, int column) override
        {
            // Both offsets count from 0. From "B3", row 2 and column 1 give the letter C and the
            // number 5, so "C5".
            fake.log.push_back("Item(" + std::to_string(row) + "," + std::to_string(column) + ")");
            // Has no end anchor, so for "A1:C4" it takes the first corner, A1. The column must be
            // a single letter, or nothing is captured.
            static const QRegularExpression first(QStringLiteral("^([A-Z])([1-9][0-9]*)"));
            const QRegularExpressionMatch at = first.match(QString::fromStdString(address));
            const char letter = char(at.captured(1).at(0).unicode() + column);
            const int number = at.captured(2).toInt() + row;
            return std::make_unique<Range>(fake, book, sheet, std::string(1, letter) + std::to_string(number));
        }
        FakeSpreadsheet& fake;
        size_t book, sheet;
        std::string address;
    };
    struct Worksheet : SpreadsheetWorksheet {
        Worksheet(FakeSpreadsheet& f, size_t b, size_t s) : fake(f), book(b), sheet(s) {}
        void SetName(const CString& name) override
        {
            // Logged before the refusal, so a refused name still shows in the log while the sheet
            // keeps its old one.
            fake.log.push_back("Sheet.Name=" + name);
            if (fake.refusedSheetNames.count(name))
                throw CSpreadsheetException("That name is not valid for a sheet.");
            fake.books[book].sheets[sheet].name = name;
        }
        std::unique_ptr<SpreadsheetRange> Range(const CString& text) override
        {
            fake.log.push_back("Range(" + text + ")");
            // Names come before addresses, so a name that looks like an address wins over the
            // cell. Text that is neither throws.
            const auto& names = fake.books[book].sheets[sheet].names;
            if (auto it = names.find(text); it != names.end())
                return std::make_unique<FakeSpreadsheet::Range>(fake, book, sheet, it->second);
            static const QRegularExpression a1(QStringLiteral("^[A-Z]{1,3}[1-9][0-9]*(:[A-Z]{1,3}[1-9][0-9]*)?$"));
            if (!a1.match(QString::fromStdString(text)).hasMatch())
                throw CSpreadsheetException("No such name.");
            // The qualified name is needed because this method, also called Range, hides the
            // struct inside Worksheet.
            return std::make_unique<FakeSpreadsheet::Range>(fake, book, sheet, text);
        }
        // Only reported: SetName on a range does not enforce it.
        int MostNames() const override { return fake.mostNames; }
        FakeSpreadsheet& fake;
        size_t book, sheet;
    };
    struct Worksheets : SpreadsheetWorksheets {
        Worksheets(FakeSpreadsheet& f, size_t b) : fake(f), book(b) {}
        std::unique_ptr<SpreadsheetWorksheet> Item(const CString& name) override
        {
            fake.log.push_back("Item(" + name + ")");
            auto& sheets = fake.books[book].sheets;
            for (size_t i = 0; i < sheets.size(); ++i) {
                if (sheets[i].name == name)
                    return std::make_unique<Worksheet>(fake, book, i);
            }
            throw CSpreadsheetException("No such sheet.");
        }
        std::unique_ptr<SpreadsheetWorksheet> Item(int position) override
        {
            fake.log.push_back("Item(#" + std::to_string(position) + ")");
            // Positions count from 1, so 1 is sheets[0]. Testing for less than 1 first keeps a
            // negative number from turning into a huge size_t.
            if (position < 1 || size_t(position) > fake.books[book].sheets.size())
                throw CSpreadsheetException("No such sheet.");
            return std::make_unique<Worksheet>(fake, book, size_t(position - 1));
        }
        std::unique_ptr<SpreadsheetWorksheet> Add() override
        {
            fake.log.push_back("Worksheets.Add");
            auto& sheets = fake.books[book].sheets;
            // Named by the count after adding: with one sheet present the new one is "Sheet2".
            sheets.push_back(Sheet{"Sheet" + std::to_string(sheets.size() + 1), {}, {}});
            return std::make_unique<Worksheet>(fake, book, sheets.size() - 1);
        }
        FakeSpreadsheet& fake;
        size_t book;
    };
    struct Workbook : SpreadsheetWorkbook {
        Workbook(FakeSpreadsheet& f, size_t b) : fake(f), book(b) {}
        std::unique_ptr<SpreadsheetWorksheets> Worksheets() override
        {
            fake.log.push_back("Worksheets");
            return std::make_unique<FakeSpreadsheet::Worksheets>(fake, book);
        }
        FakeSpreadsheet& fake;
        size_t book;
    };
    struct Workbooks : SpreadsheetWorkbooks {
        explicit Workbooks(FakeSpreadsheet& f) : fake(f) {}
        int Count() override
        {
            fake.log.push_back("Count");
            return int(fake.books.size());
        }
        std::unique_ptr<SpreadsheetWorkbook> Add() override
        {
            fake.log.push_back("Workbooks.Add");
            // Makes the new book the active one too, with its first sheet already in it.
            fake.NewBook();
            return std::make_unique<Workbook>(fake, fake.books.size() - 1);
        }
        FakeSpreadsheet& fake;
    };
    struct App : SpreadsheetApplication {
        explicit App(FakeSpreadsheet& f) : fake(f) {}
        std::unique_ptr<SpreadsheetWorkbooks> Workbooks() override
        {
            fake.log.push_back("Workbooks");
            return std::make_unique<FakeSpreadsheet::Workbooks>(fake);
        }
        std::unique_ptr<SpreadsheetWorkbook> ActiveWorkbook() override
        {
            fake.log.push_back("ActiveWorkbook");
            // Needs at least one book: with none, the index held by the result refers to nothing.
            return std::make_unique<Workbook>(fake, fake.activeBook);
        }
        void SetVisible(bool v) override
        {
            fake.log.push_back("Visible");
            // Checked before waitsWhenShown, so with both set the call throws, and visible keeps
            // its earlier value.
            if (fake.hangsWhenShown) {
                std::unique_lock lock(fake.m_mutex);
                // The condition is tested before sleeping and after each wake-up, so a stop that
                // came earlier is not missed and a notification without a stop does not end the
                // wait.
                fake.m_stop.wait(lock, [&] { return fake.m_stopped; });
                throw CSpreadsheetException("Stopped.");
            }
            if (fake.waitsWhenShown) {
                std::unique_lock lock(fake.m_mutex);
                fake.m_stop.wait(lock, [&] { return fake.m_stopped; });
            }
            fake.visible = v;
        }
        void SetUserControl(bool v) override
        {
            fake.log.push_back("UserControl");
            fake.userControl = v;
        }
        FakeSpreadsheet& fake;
    };

    // A false argument wakes the waiters but leaves the flag as it was, so an ignored Cancel
    // neither ends a wait nor undoes an earlier Abandon.
    void Release(bool stop)
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopped = m_stopped || stop;
        }
        // Called after the lock is released, so a woken thread can take the mutex straight away.
        m_stop.notify_all();
    }

    SpreadsheetConnector* m_previous = nullptr;
    // Guards m_stopped only. The log and the books have no lock, so another thread should read
    // them when no call is changing them.
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopped = false;

public:
    // Empty while installed is true, even if a reason has been set.
    std::string Unavailable() const override { return installed ? std::string() : unavailable; }
};
