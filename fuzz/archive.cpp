// Reads arbitrary bytes as an object archive of a few registered classes:
// groups that own object arrays and record arrays and point at a label they
// do not own, a versionable class, strings, the attribute records with
// their bitmap blocks under a document of version 1 or 2 or none, and the
// pattern entries, gradients, items and styled texts of the drawings, under
// either system code page. Whatever the bytes, loading must end in objects
// or an archive error, with nothing leaked or freed twice (bitmaps of the
// table and global blocks included); what was read must convert, paint and
// walk without harm, and store, read and store again to the same bytes.
//
// SOLVANE_WRITE_SEEDS=<folder> writes the seed archives into that folder
// and exits (fuzz/corpus/archive/ was made so).

#include "SanitizerOptions.h"
#include "document/VersionDoc.h"
#include "kernel/FillModel.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/StyledText.h"
#include "kernel/TextParams.h"
#include "platform/Archive.h"
#include "platform/BitmapTable.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/DibSection.h"
#include "platform/File.h"
#include "platform/GlobalMemory.h"

#include <QImage>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

#pragma pack(push, 1)
struct FzRecord {
    BYTE kind;
    int value;
    short extra;
};
#pragma pack(pop)

class FzBase : public CObject {
    DECLARE_DYNAMIC(FzBase)
public:
    virtual int Weight() const = 0;
};

class FzLeaf : public FzBase {
    DECLARE_SERIAL(FzLeaf)
public:
    int Weight() const override { return 1 + int(m_text.size() & 1); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_value << m_text;
        else
            ar >> m_value >> m_text;
    }
    int m_value = 0;
    CString m_text;
};

class FzGroup : public FzBase {
    DECLARE_SERIAL(FzGroup)
public:
    ~FzGroup() override
    {
        for (FzBase* member : m_members)
            delete member;
    }
    int Weight() const override
    {
        int weight = 1 + int(m_records.size()) + (m_label ? m_label->m_value & 1 : 0);
        for (const FzBase* member : m_members)
            weight += member ? member->Weight() : 0;
        return weight;
    }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_name << m_label;
        } else {
            ar >> m_name;
            m_label = ar.ReadReference<FzLeaf>();
        }
        SerializeObjects(ar, m_members);
        SerializeRecords(ar, m_records);
    }
    CString m_name;
    FzLeaf* m_label = nullptr;          // not owned
    std::vector<FzBase*> m_members;     // owned
    std::vector<FzRecord> m_records;
};

// Schema 3: m_b from schema 2, m_c from schema 3.
class FzVersioned : public FzBase {
    DECLARE_SERIAL(FzVersioned)
public:
    ~FzVersioned() override { delete m_child; }
    int Weight() const override { return 1 + (m_child ? m_child->Weight() : 0); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_a << m_child << m_b << m_c;
            return;
        }
        ar >> m_a >> m_child;
        const UINT schema = ar.GetObjectSchema();
        if (schema >= 2)
            ar >> m_b;
        if (schema >= 3)
            ar >> m_c;
    }
    int m_a = 0;
    FzBase* m_child = nullptr;          // owned
    double m_b = 0;
    CString m_c;
};

// A pen, a fill, parallel settings, text parameters and a bitmap block.
class FzAttributes : public FzBase {
    DECLARE_SERIAL(FzAttributes)
public:
    int Weight() const override { return 1 + (m_pen.m_widthCode & 1) + int(m_dib.bits.size() & 1); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            WriteFields(ar);
        } else {
            ReadFields(ar);
            CheckStable(ar.m_pDocument);
        }
    }
    void WriteFields(CArchive& ar) const
    {
        ar << m_pen << m_fill << m_parallel << m_text;
        WriteDibSection(ar, m_dib);
    }
    void ReadFields(CArchive& ar)
    {
        ar >> m_pen >> m_fill >> m_parallel >> m_text;
        ReadDibSection(ar, m_dib);
    }

    PenModel m_pen;
    FillModel m_fill;
    ParallelAttr m_parallel{0};
    TextParams m_text;
    Dib m_dib = Dib::Create(1, 1, 24);

private:
    // What was read stores, reads back and stores again to the same bytes,
    // and its bitmap keeps its pixels.
    void CheckStable(CDocument* doc) const
    {
        const QByteArray once = StoreFields(*this, doc);
        FzAttributes again;
        {
            CMemFile file(once);
            CArchive ar(&file, CArchive::load);
            ar.m_pDocument = doc;
            again.ReadFields(ar);
            ar.Close();
        }
        if (StoreFields(again, doc) != once)
            __builtin_trap();
        if (HashBitmapPixels(m_dib) != HashBitmapPixels(again.m_dib))
            __builtin_trap();
        if (!GetBitmapPixels(m_dib).IsEmpty() && CompareBitmapPixels(m_dib, again.m_dib) != 0)
            __builtin_trap();
    }
    static QByteArray StoreFields(const FzAttributes& attributes, CDocument* doc)
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        ar.m_pDocument = doc;
        attributes.WriteFields(ar);
        ar.Close();
        return file.Detach();
    }
};

// A pattern-table entry, a gradient, an item of the item list and a styled
// text, each in its archive form.
class FzPatterns : public FzBase {
    DECLARE_SERIAL(FzPatterns)
public:
    int Weight() const override { return 1 + (m_text.GetLength() & 1) + (m_gradient.StopCount() & 1); }
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            WriteFields(ar);
        } else {
            ReadFields(ar);
            Exercise();
            CheckStable();
        }
    }
    void WriteFields(CArchive& ar)
    {
        ar << m_dib << m_gradient << m_item;
        m_text.Serialize(ar);
    }
    void ReadFields(CArchive& ar)
    {
        ar >> m_dib >> m_gradient >> m_item;
        m_text.Serialize(ar);
    }

    CPackedDIB m_dib;
    CGradientPack m_gradient;
    CPackedItem m_item;
    CStyledText m_text;

private:
    // Conversions, fills and walks over what was read.
    void Exercise()
    {
        Dib dib;
        if (m_dib.Unpack(dib) && dib.ToImage().isNull())
            __builtin_trap();
        if (const DibHandle section = m_dib.CreateDIBSection(); section != kNoDib)
            BitmapTable::Delete(section);
        m_dib.CreateDDB();
        m_item.CreateBitmap(200);

        QImage image(24, 24, QImage::Format_RGB32);
        image.fill(0);
        {
            CDC dc(image);
            m_gradient.FillRect(dc, RECT{2, 2, 22, 22}, 300);
            m_gradient.FillLinear(dc, RECT{0, 0, 24, 3}, m_gradient.m_angle, 128);
            m_gradient.FillRadial(dc, RECT{5, 0, 6, 24}, -1);
        }

        const int length = m_text.GetLength();
        int steps = 0;
        for (int pos = m_text.FirstCharIndex(); pos != -1; ++steps) {
            CString run;
            CStyledTextStyle style;
            bool lineBreak = false;
            m_text.GetStyleRun(pos, run, style, lineBreak);
            if (steps > length + 1)
                __builtin_trap();
        }
        for (int pos = m_text.FirstCharIndex(); pos != -1 && pos < length; pos = m_text.NextCharIndex(pos)) {
            if (m_text.PrevCharIndex(m_text.NextCharIndex(pos)) > pos)
                __builtin_trap();
        }
        CStyledText copy;
        copy.CopyFrom(m_text);
        copy.ChangeCase(CStyledText::kTitleCase, 1, -1);
        copy.ChangeCase(CStyledText::kUpperCase, 0, length / 2);
        if (copy.GetLength() != length)
            __builtin_trap();
        copy.ScaleFontHeights({3, 2}, 0.5);
    }

    // What was read stores, reads back and stores again to the same bytes.
    void CheckStable()
    {
        const QByteArray once = StoreFields(*this);
        FzPatterns again;
        {
            CMemFile file(once);
            CArchive ar(&file, CArchive::load);
            again.ReadFields(ar);
            ar.Close();
        }
        if (StoreFields(again) != once)
            __builtin_trap();
    }
    static QByteArray StoreFields(FzPatterns& patterns)
    {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        patterns.WriteFields(ar);
        ar.Close();
        return file.Detach();
    }
};

IMPLEMENT_DYNAMIC(FzBase, CObject)
IMPLEMENT_SERIAL(FzLeaf, FzBase, 1)
IMPLEMENT_SERIAL(FzGroup, FzBase, 1)
IMPLEMENT_SERIAL(FzVersioned, FzBase, VERSIONABLE_SCHEMA | 3)
IMPLEMENT_SERIAL(FzAttributes, FzBase, 1)
IMPLEMENT_SERIAL(FzPatterns, FzBase, 1)

// The archive the target reads: a byte with the count of objects (bits 0-2),
// the document (bits 3-4: none, version 1, version 2) and the system code
// page (bit 5: 932, else 1252), that many owned objects, a selection list of
// references, a closing string.
void WriteDocument(CArchive& ar, const std::vector<FzBase*>& roots, std::vector<FzBase*> selection,
                   int version = 0, bool japanese = false)
{
    ar << BYTE(roots.size() | (version << 3) | (japanese ? 0x20 : 0));
    for (const FzBase* root : roots)
        ar << root;
    SerializeObjectRefs(ar, selection);
    ar << CString("end");
}

void WriteSeed(const std::string& folder, const char* name, const QByteArray& bytes)
{
    const std::string path = folder + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }
}

void WriteSeeds(const std::string& folder)
{
    auto* label = new FzLeaf;
    label->m_value = 7;
    label->m_text = "label";
    auto* inner = new FzGroup;
    inner->m_name = "inner";
    inner->m_members = {new FzLeaf};
    auto* versioned = new FzVersioned;
    versioned->m_a = 3;
    versioned->m_b = 2.5;
    versioned->m_c = CString(300, 'c');
    versioned->m_child = inner;
    FzGroup group;
    group.m_name = "group";
    group.m_label = label;
    group.m_members = {label, versioned};
    group.m_records = {{1, 2, 3}, {4, 5, 6}};

    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        WriteDocument(ar, {&group}, {versioned, label});
        ar.Close();
    }
    WriteSeed(folder, "group", file.Detach());

    std::vector<FzBase*> leaves;
    for (int i = 0; i < 5; ++i) {
        auto* leaf = new FzLeaf;
        leaf->m_value = i;
        leaf->m_text = CString(size_t(i) * 100, 'x');
        leaves.push_back(leaf);
    }
    {
        CArchive ar(&file, CArchive::store);
        WriteDocument(ar, leaves, {leaves[3], leaves[1]});
        ar.Close();
    }
    WriteSeed(folder, "leaves", file.Detach());
    for (FzBase* leaf : leaves)
        delete leaf;

    // Hand-built: two versioned objects under schema 1, and a leaf whose
    // text is in the UTF-16 form.
    QByteArray old;
    auto w = [&](WORD v) { old.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto d = [&](DWORD v) { w(WORD(v)); w(WORD(v >> 16)); };
    old.append(char(3));
    w(0xFFFF); w(1); w(11); old.append("FzVersioned");
    d(1); w(0);
    w(0x8001); d(2);
    w(0xFFFF); w(1); w(6); old.append("FzLeaf");
    d(9);
    old.append(char(0xFF)); w(0xFFFE); old.append(char(3)); w('a'); w(0xE9); w(0x65E5);
    w(0);                  // the third object: null
    w(0);                  // no selection
    old.append(char(0));   // empty closing string
    WriteSeed(folder, "old-schema-and-utf16", old);

    // Attribute records under each document version: own bitmaps of 4 and 8
    // bits, bit fields, a pattern fill, a parallel band with its own bitmap.
    for (int version = 0; version <= 2; ++version) {
        auto* first = new FzAttributes;
        Dib palette = Dib::Create(5, 3, 4);
        palette.header.biClrUsed = 6;
        palette.colors.resize(6);
        for (size_t i = 0; i < palette.bits.size(); ++i)
            palette.bits[i] = BYTE(i * 17);
        first->m_pen.SetOwnBitmap(BitmapTable::Add(palette));
        first->m_pen.m_opacity = 100;
        first->m_fill.m_kind = kPaintPattern;
        first->m_fill.m_value = 80;
        first->m_dib = Dib::Create(9, 2, 8);
        first->m_dib.header.biClrUsed = 0;
        auto* second = new FzAttributes;
        second->m_parallel.m_fill.SetOwnBitmap(BitmapTable::Add(Dib::Create(2, 2, 1)));
        second->m_dib = Dib::Create(3, 2, 16);
        second->m_dib.header.biCompression = BI_BITFIELDS;
        second->m_dib.masks = {0xF800, 0x07E0, 0x001F};
        second->m_text.m_case = 2;
        FzGroup holder;
        holder.m_members = {first, second};
        {
            CVersionDoc doc;
            doc.Tables().m_archiveVersion = version;
            CArchive ar(&file, CArchive::store);
            if (version)
                ar.m_pDocument = &doc;
            WriteDocument(ar, {&holder}, {second, first}, version);
            ar.Close();
        }
        const std::string name = "attributes-" + std::string(version ? "version" + std::to_string(version) : "no-document");
        WriteSeed(folder, name.c_str(), file.Detach());
    }

    // Pattern entries and styled texts: a one-bit pattern and an owned
    // pattern item with a radial gradient, and a 24-bit pattern whose image
    // size is left 0 with a gradient item and Japanese text.
    {
        auto* first = new FzPatterns;
        Dib mono = Dib::Create(8, 8, 1);
        mono.colors[1] = RGBQUAD{255, 255, 255, 0};
        for (int y = 0; y < 8; ++y)
            mono.ScanLine(y)[0] = BYTE(y & 1 ? 0x42 : 0x81);
        first->m_dib.SetFromDib(mono);
        first->m_gradient.m_bRadial = true;
        first->m_gradient.m_positions = {0.0, 0.4, 1.0};
        first->m_gradient.m_colors = {0x0000FF, 0x00FF00, 0xFF0000};
        first->m_gradient.m_centerX = -0.25;
        auto* pattern = new CPackedDIB;
        pattern->SetFromDib(Dib::Create(3, 2, 4));
        first->m_item.SetOwned(pattern);
        CStyledTextStyle style;
        style.m_font.lfHeight = -16;
        for (char c : std::string("Title text\nline two"))
            first->m_text.AppendChar(c, style);

        auto* second = new FzPatterns;
        second->m_dib.SetFromDib(Dib::Create(5, 3, 24));
        std::memset(static_cast<BYTE*>(GlobalLock(second->m_dib.GetBlock())) + 20, 0, 4);
        auto* gradient = new CGradientPack;
        gradient->m_positions = {0.2, 0.8};
        gradient->m_colors = {0xFFFFFF, 0};
        gradient->m_angle = 45;
        second->m_item.SetOwned(gradient);
        CStyledTextStyle bold = style;
        bold.m_font.lfWeight = 700;
        bold.m_color = 0x01000003;
        const std::string japanese = "ab \x83\x41" "cd\n\x83\x63z";
        for (size_t i = 0; i < japanese.size(); ++i)
            second->m_text.AppendChar(japanese[i], i % 3 ? style : bold);

        FzGroup holder;
        holder.m_members = {first, second};
        CArchive ar(&file, CArchive::store);
        WriteDocument(ar, {&holder}, {second}, 0, true);
        ar.Close();
        WriteSeed(folder, "patterns-and-text", file.Detach());
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (const char* folder = std::getenv("SOLVANE_WRITE_SEEDS")) {
        WriteSeeds(folder);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t bitmaps = BitmapTable::Count();
    const size_t blocks = GlobalBlockCount();
    CMemFile file(data, size);
    CVersionDoc doc;
    std::vector<std::unique_ptr<FzBase>> roots;
    std::vector<CObject*> unowned;
    try {
        // A small buffer so that values straddle refills.
        CArchive ar(&file, CArchive::load, 64);
        BYTE count = 0;
        ar >> count;
        CodePage::SetSystem(count & 0x20 ? CodePage::Japanese : CodePage::Western);
        if (const int version = (count >> 3) & 3) {
            doc.Tables().m_archiveVersion = version == 1 ? 1 : 2;
            ar.m_pDocument = &doc;
        }
        for (int i = 0; i < (count & 7); ++i)
            roots.emplace_back(ar.ReadObject<FzBase>());
        std::vector<FzBase*> selection;
        SerializeObjectRefs(ar, selection);
        CString tail;
        ar >> tail;
        ar.Close();
        unowned = ar.TakeUnownedObjects();
        // Everything read, references included, must be alive.
        volatile int weight = 0;
        for (const auto& root : roots)
            weight = weight + (root ? root->Weight() : 0);
        for (const FzBase* selected : selection)
            weight = weight + (selected ? selected->Weight() : 0);
    } catch (const CArchiveException&) {
    } catch (const CFileException&) {
    }
    roots.clear();
    for (CObject* object : unowned)
        delete object;
    if (BitmapTable::Count() != bitmaps || GlobalBlockCount() != blocks)
        __builtin_trap();
    return 0;
}
