// Saved views: their archive form inside the document's array of views,
// and their menu text.

#include "document/SavedView.h"

#include "support/ArchiveBytes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Checks a saved view's starting values, its bytes in an archive, the errors for damaged arrays
// and the text it shows in a menu. Views owns the objects of an array, both those a test builds
// and those SerializeObjects creates while loading, and deletes them at the end of the scope.
// Arrays are stored to bytes, compared with bytes written out by hand, loaded again and stored
// once more.
struct Views {
    std::vector<CSavedView*> items;
    ~Views()
    {
        for (CSavedView* view : items)
            delete view;
    }
};

// Takes the fields in the order the archive writes them. The caller owns the result, here by
// placing it in a Views.
CSavedView* MakeView(const char* name, int x, int y, int zoom, int shortcut)
{
    auto* view = new CSavedView;
    view->m_name = name;
    view->m_x = x;
    view->m_y = y;
    view->m_zoom = zoom;
    view->m_shortcut = shortcut;
    return view;
}

TEST(SavedView, NewViewIsEmpty)
{
    const CSavedView view;
    EXPECT_EQ(view.m_name, "");
    EXPECT_EQ(view.m_x, 0);
    EXPECT_EQ(view.m_y, 0);
    EXPECT_EQ(view.m_shortcut, 0);
    EXPECT_EQ(view.GetMenuText(), "");
}

// The array as the document writes it: the count, the class record once,
// then each view's name, x, y, zoom code and shortcut.
TEST(SavedView, ArrayArchiveForm)
{
    Views views;
    // The numbers are picked to show their width and sign: -50 and -2 must survive as 32-bit
    // values, 0x12345678 shows the byte order, and 0x0102 shows that the zoom is not cut to one
    // byte.
    views.items = {MakeView("Plan", 120, -50, -2, 1), MakeView("Detail", 0x12345678, 7, 0x0102, 0)};
    const QByteArray bytes = Store([&](CArchive& ar) { SerializeObjects(ar, views.items); });
    // The second view does not repeat the class record. Its 0x8001 is a reference back: the high
    // bit marks a class tag, and 1 is the number of the first class stored.
    const QByteArray expected = Bytes()
                                    .w(2)
                                    .newClass("CSavedView")
                                    .str("Plan").d(120).d(DWORD(-50)).d(DWORD(-2)).d(1)
                                    .w(0x8001)
                                    .str("Detail").d(0x12345678).d(7).d(0x0102).d(0);
    // Compared as hex text, so that a failure prints both byte strings readably.
    EXPECT_EQ(bytes.toHex(' ').toStdString(), QByteArray(expected).toHex(' ').toStdString());

    Views loaded;
    Load(bytes, [&](CArchive& ar) { SerializeObjects(ar, loaded.items); });
    ASSERT_EQ(loaded.items.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const CSavedView& a = *views.items[i];
        const CSavedView& b = *loaded.items[i];
        EXPECT_EQ(a.m_name, b.m_name);
        EXPECT_EQ(a.m_x, b.m_x);
        EXPECT_EQ(a.m_y, b.m_y);
        EXPECT_EQ(a.m_zoom, b.m_zoom);
        EXPECT_EQ(a.m_shortcut, b.m_shortcut);
    }
    const QByteArray again = Store([&](CArchive& ar) { SerializeObjects(ar, loaded.items); });
    EXPECT_EQ(again, bytes);
}

TEST(SavedView, DamagedArraysAreRefused)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        CArchiveException::Cause cause;
    };
    // The first case has three numbers where a view needs four, so the data ends before the
    // shortcut. In the second, 0xFFFF says that a 32-bit count follows, and that count is far
    // larger than the data.
    const Case cases[] = {
        {"a view cut short", Bytes().w(1).newClass("CSavedView").str("Plan").d(1).d(2).d(3),
         CArchiveException::endOfFile},
        {"a count beyond the data", Bytes().w(0xFFFF).d(0x10000000), CArchiveException::endOfFile},
        {"another class in the array", Bytes().w(1).newClass("CPrinterSettings").d(0).d(0),
         CArchiveException::badClass},
        {"a view under another schema", Bytes().w(1).newClass("CSavedView", 2).str("").d(0).d(0).d(0).d(0),
         CArchiveException::badSchema},
    };
    for (const Case& c : cases) {
        // A new holder for each case frees whatever views were read before the exception.
        Views loaded;
        EXPECT_EQ(LoadError(c.bytes, [&](CArchive& ar) { SerializeObjects(ar, loaded.items); }), c.cause)
            << c.what;
    }
}

TEST(SavedView, MenuText)
{
    struct Case {
        int shortcut;
        const char* text;
    };
    // The key number is the shortcut plus 4, set off from the name by a tab; 0 gives the bare
    // name. 0x7FFFFFFF + 4 is 2147483651, which no longer fits a signed 32-bit int, so the sum has
    // to be made in a wider type.
    const Case cases[] = {
        {0, "North wing"},
        {1, "North wing\tCtrl+5"},
        {5, "North wing\tCtrl+9"},
        // Numbers no dialog offers, as a file may hold them, still format.
        {-4, "North wing\tCtrl+0"},
        {0x7FFFFFFF, "North wing\tCtrl+2147483651"},
    };
    for (const Case& c : cases) {
        CSavedView view;
        view.m_name = "North wing";
        view.m_shortcut = c.shortcut;
        EXPECT_EQ(view.GetMenuText(), c.text) << c.shortcut;
    }
    // A name is taken whole, whatever bytes it holds.
    CSavedView odd;
    // The lengths are given because a plain C string would end at the zero byte. The name has 3
    // bytes, and the tab and "Ctrl+6" add 7, which makes the 10 expected below.
    odd.m_name = CString("a\0b", 3);
    odd.m_shortcut = 2;
    EXPECT_EQ(odd.GetMenuText(), CString("a\0b\tCtrl+6", 10));
}

TEST(SavedView, ClassesAreRegisteredUnderSchemaOne)
{
    // Looked up by name, since the name is what an archive's class record holds.
    for (const char* name : {"CSavedView", "CPrinterSettings"}) {
        const CRuntimeClass* cls = CRuntimeClass::FromName(name);
        ASSERT_NE(cls, nullptr) << name;
        EXPECT_EQ(cls->m_wSchema, 1u) << name;
        std::unique_ptr<CObject> object(cls->CreateObject());
        EXPECT_TRUE(object && object->IsKindOf(cls)) << name;
    }
}

} // namespace
