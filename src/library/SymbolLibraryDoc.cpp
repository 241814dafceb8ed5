/*
 * Loads, saves and reverts a symbol library and owns the symbols in its list. OpenFile hands a
 * file's bytes to OpenBytes, which runs an archive over them: Serialize or SerializeVersion1
 * builds the symbols, and ReadItems fills the tables that the symbols' fills refer to. The readers
 * report bad input by throwing; OpenBytes turns that into a FileProblem and empties the library
 * again. Saving runs the same Serialize the other way and reads the result back in a second
 * document before it counts as done.
 */
#include "library/SymbolLibraryDoc.h"

#include "document/ScaleTables.h"
#include "ids/CommandIds.h"
#include "ids/SymbolLibraryIds.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/Archive.h"
#include "platform/AtomicSave.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "platform/View.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <unordered_set>

IMPLEMENT_SERIAL(CSymLibEntry, CObject, 1)

namespace {

// Does not return, so the readers use a value without further tests once its check has passed. In
// a load, OpenBytes catches the exception and clears whatever was half read.
[[noreturn]] void Refuse(const char* why, CArchiveException::Cause cause = CArchiveException::genericException)
{
    throw CArchiveException(cause, why);
}

bool IsKnownResolution(std::int32_t code)
{
    return code == 72 || code == 28 || code == 86;
}

// The smallest record of a symbol: a back-reference tag.
constexpr ULONGLONG kSmallestObject = 2;
// The smallest item: its kind and an empty gradient or pattern.
constexpr ULONGLONG kSmallestItem = 8;

} // namespace

// Takes over the object: the destructor deletes it, so the caller must neither delete it nor give
// it to a second entry. Unlike Serialize, this does not check the code or the scale index.
CSymLibEntry::CSymLibEntry(CVQShape* object, std::int32_t resolution, std::int32_t scaleIndex)
    : m_pObject(object), m_resolution(resolution), m_scaleIndex(scaleIndex)
{
}

CSymLibEntry::~CSymLibEntry()
{
    delete m_pObject;
}

void CSymLibEntry::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteObject(m_pObject);
        ar << m_resolution << m_scaleIndex;
        return;
    }
    m_pObject = ar.ReadObject<CVQShape>();
    // Each loaded symbol has an object from here on; DropLooseObjects relies on that and calls
    // through m_pObject without a test.
    if (!m_pObject)
        Refuse("symbol without an object", CArchiveException::badClass);
    ar >> m_resolution >> m_scaleIndex;
    if (!IsKnownResolution(m_resolution))
        Refuse("unknown resolution");
    // The resolution picks the scale table, 28 the metric one and 72 or 86 the English one, so it
    // has to be checked before the index. An index can be valid under one code and out of range
    // under another.
    const bool english = m_resolution != 28;
    if (m_scaleIndex != kCustomScale && (m_scaleIndex < 1 || m_scaleIndex > ScaleTableLast(english)))
        Refuse("scale index out of range");
}

CSymbolLibraryDoc::CSymbolLibraryDoc() = default;

CSymbolLibraryDoc::~CSymbolLibraryDoc()
{
    DeleteContents();
}

void CSymbolLibraryDoc::DeleteContents()
{
    for (CSymLibEntry* entry : m_symbols)
        delete entry;
    m_symbols.clear();
    // Points at one of the entries just deleted without owning it, so it has to be cleared
    // together with the list.
    m_pCurrent = nullptr;
}

void CSymbolLibraryDoc::ResetTables()
{
    DrawingTables& tables = Tables();
    tables.m_packedItems.clear();
    // Only the slots below the count are in use. The clamp keeps the loop inside the table even if
    // a count lies outside it, and the counts are zeroed last because the loops still need them.
    for (int i = 0; i < std::clamp(tables.m_patternCount, 0, kTableSize); ++i) {
        tables.m_patterns[size_t(i)].Free();
        tables.m_patternHashes[size_t(i)] = 0;
    }
    for (int i = 0; i < std::clamp(tables.m_gradientCount, 0, kTableSize); ++i)
        tables.m_gradients[size_t(i)].Empty();
    tables.m_patternCount = 0;
    tables.m_gradientCount = 0;
}

void CSymbolLibraryDoc::Serialize(CArchive& ar)
{
    DrawingTables& tables = Tables();
    if (ar.IsStoring()) {
        tables.m_archiveVersion = 2;
        ar << std::int32_t(2);
        ar.WriteCount(DWORD(m_symbols.size()));
        for (const CSymLibEntry* entry : m_symbols)
            ar.WriteObject(entry);
        ar << std::int32_t(tables.m_packedItems.size());
        for (const CPackedItem& item : tables.m_packedItems)
            ar << item;
        return;
    }
    std::int32_t version = 0;
    ar >> version;
    // Stored before any check because OpenBytes looks at it afterwards: a negative value makes it
    // start over with the older form, and one above 2 turns the refusal into NewerVersion.
    tables.m_archiveVersion = version;
    if (version < 0)
        return;
    if (version > 2)
        Refuse("written by a later version");
    SerializeVersion1(ar);
    // Items exist only from version 2 on; below that the data ends with the symbols.
    if (version > 1)
        ReadItems(ar);
}

void CSymbolLibraryDoc::SerializeVersion1(CArchive& ar)
{
    const DWORD count = ar.ReadCount();
    // The count comes from the file, so it is held against the bytes that are left before reserve
    // turns it into memory.
    ar.CheckCount(count, kSmallestObject);
    m_symbols.reserve(m_symbols.size() + count);
    for (DWORD i = 0; i < count; ++i) {
        auto* entry = static_cast<CSymLibEntry*>(ar.ReadObject(RUNTIME_CLASS(CSymLibEntry)));
        if (!entry)
            Refuse("empty symbol", CArchiveException::badClass);
        // From here the list owns the entry, so if a later one is refused, DeleteContents still
        // frees those already read.
        m_symbols.push_back(entry);
    }
}

void CSymbolLibraryDoc::ReadItems(CArchive& ar)
{
    DrawingTables& tables = Tables();
    std::int32_t count = 0;
    ar >> count;
    // Has to come before the conversion to unsigned below, where -1 would become
    // 18446744073709551615.
    if (count < 0)
        Refuse("negative item count");
    ar.CheckCount(ULONGLONG(count), kSmallestItem);
    for (std::int32_t i = 0; i < count; ++i) {
        CPackedItem item;
        ar >> item;
        // Each pattern or gradient takes the next slot of its table, so
        // the item keeps the position the file gave it; a file that needs
        // more slots than the tables have is refused rather than cut.
        if (item.GetKind() == CPackedItem::kGradient) {
            if (tables.m_gradientCount >= kTableSize)
                Refuse("more gradients than the table holds", CArchiveException::badIndex);
            // The slot is the count before it is raised: with 3 gradients in the table the new one
            // takes slot 3 and the count becomes 4.
            const int slot = tables.m_gradientCount++;
            tables.m_gradients[size_t(slot)] = *item.GetGradient();
            item.SetTableEntry(&tables, slot);
        } else if (item.GetKind() == CPackedItem::kPattern) {
            if (tables.m_patternCount >= kTableSize)
                Refuse("more patterns than the table holds", CArchiveException::badIndex);
            const int slot = tables.m_patternCount++;
            tables.m_patterns[size_t(slot)].CopyFrom(item.GetPattern()->GetBlock());
            // The hash is taken from the slot, so the pattern must already be in it.
            tables.RehashPattern(slot);
            item.SetTableEntry(&tables, slot);
        }
        // Other kinds keep their own gradient and are written back as read.
        tables.m_packedItems.push_back(std::move(item));
    }
}

void CSymbolLibraryDoc::DropLooseObjects(std::vector<CObject*> unowned)
{
    // Symbols carry no labels: a label or an owner that came only as a
    // reference is let go, and no object keeps a pointer to it.
    std::vector<CVQShape*> all;
    for (CSymLibEntry* entry : m_symbols)
        entry->m_pObject->CollectShapes(all);
    // All links are cut, here and in the loop over the loose objects, before the first delete;
    // otherwise a shape that stays could point to a freed label.
    for (CVQShape* shape : all) {
        shape->DetachLabel();
        if (auto* text = dynamic_cast<CVQDimStr*>(shape))
            text->m_pOwner = nullptr;
    }
    // An object in the unowned list can still be part of a symbol. Such a one is spared below,
    // since its entry deletes it.
    const std::unordered_set<const CObject*> reachable(all.begin(), all.end());
    for (CObject* object : unowned) {
        if (auto* shape = dynamic_cast<CVQShape*>(object)) {
            shape->DetachLabel();
            if (auto* text = dynamic_cast<CVQDimStr*>(shape))
                text->m_pOwner = nullptr;
        }
    }
    for (CObject* object : unowned) {
        if (!reachable.contains(object))
            delete object;
    }
}

bool CSymbolLibraryDoc::OpenBytes(const QByteArray& bytes, FileProblem& problem)
{
    DeleteContents();
    ResetTables();
    // A file shorter than a word is a version-1 library: its count alone.
    bool secondPass = !bytes.isEmpty() && bytes.size() < 4;
    // Pass 1 expects a version word; pass 2 reads the same bytes from the start as version 1. A
    // file with a negative first word goes through both, a 2-byte file only through the second,
    // and an empty one through neither, which leaves an empty library and counts as success.
    for (int pass = secondPass ? 2 : 1; !bytes.isEmpty() && pass <= 2; ++pass) {
        CMemFile file(bytes);
        // Declared outside the try so that the handler below can work out where reading stopped:
        // 100 bytes with 30 left gives position 70.
        ULONGLONG left = 0;
        try {
            CArchive ar(&file, CArchive::load, 4096);
            ar.m_pDocument = this;
            try {
                if (pass == 1) {
                    Serialize(ar);
                } else {
                    Tables().m_archiveVersion = 1;
                    SerializeVersion1(ar);
                }
                left = ar.BytesLeft();
            } catch (const CArchiveException&) {
                // Has to be read here, because the archive is already destroyed when the outer
                // handler runs.
                left = ar.BytesLeft();
                throw;
            }
            // Serialize stopped right after the version word, so no symbol has been read yet and
            // the next pass can begin afresh.
            if (pass == 1 && Tables().m_archiveVersion < 0) {
                ar.Abort();
                DeleteContents();
                ResetTables();
                continue;
            }
            ar.Close();
            DropLooseObjects(ar.TakeUnownedObjects());
            break;
        } catch (const CArchiveException& e) {
            DeleteContents();
            ResetTables();
            problem = FileProblem::FromArchiveException(e, ULONGLONG(bytes.size()) - left);
            // ResetTables leaves m_archiveVersion alone, so it still tells which version the file
            // claimed. Only after this test is it put back to 2, the form in which the emptied
            // library would be saved.
            if (Tables().m_archiveVersion > 2)
                problem = FileProblem(FileProblem::Cause::NewerVersion);
            Tables().m_archiveVersion = 2;
            return false;
        } catch (const std::exception&) {
            DeleteContents();
            ResetTables();
            problem = FileProblem(FileProblem::Cause::Damaged);
            Tables().m_archiveVersion = 2;
            return false;
        }
    }
    Tables().m_archiveVersion = 2;
    SetModifiedFlag(false);
    return true;
}

bool CSymbolLibraryDoc::OpenFile(const QString& path, FileProblem& problem)
{
    // Emptied before the first check, so that each refusal below leaves an empty library, just as
    // a failure in OpenBytes does.
    DeleteContents();
    ResetTables();
    QFile file(path);
    if (!file.exists()) {
        problem = FileProblem(FileProblem::Cause::NotFound);
        return false;
    }
    // Opened as every reader opens a file: a pipe or a device under the
    // name is refused at once, never waited on.
    if (!OpenRegularFile(file, problem))
        return false;
    // The limit is 1073741824 bytes; a file of exactly that size is still read.
    if (file.size() > kMaxFileBytes) {
        problem = FileProblem(FileProblem::Cause::Damaged);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns what it has got even if reading fails part-way, so the error state has to be
    // asked.
    if (file.error() != QFileDevice::NoError) {
        problem = FileProblem(FileProblem::Cause::Unknown);
        return false;
    }
    return OpenBytes(bytes, problem);
}

QByteArray CSymbolLibraryDoc::SaveBytes()
{
    CMemFile file(1024);
    {
        CArchive ar(&file, CArchive::store, 4096);
        ar.m_pDocument = this;
        Serialize(ar);
        // Closing flushes the archive's buffer into the memory file, so it must come before
        // Detach.
        ar.Close();
    }
    return file.Detach();
}

bool CSymbolLibraryDoc::SaveFile(const QString& path, FileProblem& problem)
{
    QByteArray bytes;
    try {
        bytes = SaveBytes();
    } catch (const std::exception&) {
        problem = FileProblem(FileProblem::Cause::Unknown);
        return false;
    }
    // Reported as saved only when what is written reads back.
    const auto readsBack = [](std::span<const unsigned char> written, FileProblem& said) {
        // A document of its own keeps the check away from this library. fromRawData does not copy
        // the bytes, which is enough because the array lives only for this call.
        CSymbolLibraryDoc check;
        return check.OpenBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(written.data()),
                                                       qsizetype(written.size())),
                               said);
    };
    if (!SaveFileAtomically(
            path, problem, [&bytes](CFile& out) { out.Write(bytes.constData(), UINT(bytes.size())); }, readsBack))
        return false;
    SetModifiedFlag(false);
    return true;
}

int CSymbolLibraryDoc::CountSymbols(bool objects) const
{
    if (!objects)
        return int(m_symbols.size());
    // A group with three plain members adds 4 here, but only 1 to the count without objects.
    int total = 0;
    for (const CSymLibEntry* entry : m_symbols)
        total += entry->m_pObject ? entry->m_pObject->CountShapes() : 0;
    return total;
}

void CSymbolLibraryDoc::OnFileRevert()
{
    if (m_strPathName.isEmpty())
        return;
    const QFileInfo info(m_strPathName);
    QString text = LoadQString(kStrRevertSymbolLibrary);
    text.replace(QStringLiteral("%1"), GetTitle());
    text.replace(QStringLiteral("%2"), QLocale().toString(info.lastModified(), QLocale::LongFormat));
    if (AfxMessageBox(text, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // The file is read aside first: one that no longer reads leaves the
    // library and its unsaved changes as they are.
    {
        CSymbolLibraryDoc check;
        FileProblem problem;
        if (!check.OpenFile(m_strPathName, problem)) {
            ShowFileFailure(kStrSymbolLibraryRevertFailed, FileAction::Open, m_strPathName, problem);
            return;
        }
    }
    // The tables start empty again, so reverting never grows them.
    FileProblem problem;
    // This second read is the one that replaces the library, and it has its own failure message
    // because the file can change between the two reads.
    if (!OpenFile(m_strPathName, problem))
        ShowFileFailure(kStrSymbolLibraryRevertFailed, FileAction::Open, m_strPathName, problem);
    // The entries the views were showing are deleted by now, so each view is rebuilt whether or
    // not the read succeeded.
    const std::vector<CView*> views = GetViews();
    for (CView* view : views)
        view->OnInitialUpdate();
}

void CSymbolLibraryDoc::OnUpdateFileRevert(CCmdUI* ui)
{
    ui->Enable(!m_strPathName.isEmpty() && IsModified());
}

const CCommandMap& CSymbolLibraryDoc::CommandMap()
{
    static const CCommandMap map = CCommandMap()
                                       .Command(kCmdRevert, &CSymbolLibraryDoc::OnFileRevert)
                                       .Update(kCmdRevert, &CSymbolLibraryDoc::OnUpdateFileRevert);
    return map;
}
