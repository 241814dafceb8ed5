#pragma once
// A symbol library: named drawing objects kept for placing into drawings,
// stored as an .ssy file. It carries the pattern and gradient tables and the
// item list of a drawing, so that a symbol's fills name positions in its own
// list just as objects of a drawing do.
//
// The file is the object archive (little-endian):
//   int32 version (2),
//   count of symbols (the archive's collection count),
//   each symbol as a CSymLibEntry object: its drawing object, int32
//   resolution code, int32 scale index,
//   int32 number of items, each item as its kind and its pattern or gradient.
// Older files (version 1) hold the count and the symbols alone; their first
// 32-bit word is negative (the count and the tag of a new class) or, for a
// library without symbols, the file is shorter than a word.
//
// Files come from anywhere, so reading checks everything before the library
// takes it: only symbol entries in the list and drawing objects in them,
// known resolution codes and scale indices, item counts the file can hold
// and no more items than the tables take. A file that fails any check is
// refused as a whole with its cause, and the library is left empty.

#include "document/VersionDoc.h"
#include "platform/FileProblem.h"
#include "platform/Object.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

class CArchive;
class CCmdUI;
class CVQShape;

// One symbol: the object it draws (owned) and the resolution code and layer
// scale of the drawing it came from. Its name and fields 2 to 5 are the
// object's five information strings.
class CSymLibEntry : public CObject {
    DECLARE_SERIAL(CSymLibEntry)
public:
    CSymLibEntry() = default;
    CSymLibEntry(CVQShape* object, std::int32_t resolution, std::int32_t scaleIndex);
    ~CSymLibEntry() override;
    CSymLibEntry(const CSymLibEntry&) = delete;
    CSymLibEntry& operator=(const CSymLibEntry&) = delete;

    void Serialize(CArchive& ar) override;

    CVQShape* m_pObject = nullptr;
    std::int32_t m_resolution = 0;
    std::int32_t m_scaleIndex = 0;
};

class CSymbolLibraryDoc : public CVersionDoc {
public:
    CSymbolLibraryDoc();
    ~CSymbolLibraryDoc() override;

    // Deletes every symbol with its object. The tables and the item list
    // stay as they are.
    void DeleteContents();
    // Empties the pattern and gradient tables and the item list.
    void ResetTables();

    // Writes the current form (version 2) or reads either form. Reading
    // appends the file's items after those in the list; OpenBytes and
    // OpenFile read into emptied tables.
    void Serialize(CArchive& ar);
    // Reads only the symbols of a version-1 file.
    void SerializeVersion1(CArchive& ar);

    // Replaces the library by the bytes of a file: an empty file is an empty
    // library. False with the cause, the library left empty, when the bytes
    // are refused. The library is not modified afterwards and is saved in
    // the current form.
    bool OpenBytes(const QByteArray& bytes, FileProblem& problem);
    // The same from a file, which is read whole (up to kMaxFileBytes).
    bool OpenFile(const QString& path, FileProblem& problem);
    // The library in the current form.
    QByteArray SaveBytes();
    // Writes the file in place of any old one only once the bytes written
    // read back as a library; false with the cause otherwise, the old file
    // left as it was. Clears the modified flag on success.
    bool SaveFile(const QString& path, FileProblem& problem);

    // The number of symbols, or with objects the number of drawing objects
    // they hold (a group counts itself and its members).
    int CountSymbols(bool objects) const;

    // Revert: after the user's OK, the library as its file holds it now;
    // its windows show it again. A file that cannot be read any more leaves
    // the library as it was, after saying why. Enabled for a modified
    // library that has a file.
    void OnFileRevert();
    void OnUpdateFileRevert(CCmdUI* ui);
    static const CCommandMap& CommandMap();

    // Files larger than this are not read.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;

    // Owned, in library order.
    std::vector<CSymLibEntry*> m_symbols;
    // The symbol last pasted or selected; not owned, may be null.
    CSymLibEntry* m_pCurrent = nullptr;

protected:
    const CCommandMap* GetCommandMap() const override { return &CommandMap(); }

private:
    // Reads the items after the symbols and puts each one's pattern or
    // gradient into the next free slot of its table.
    void ReadItems(CArchive& ar);
    // Lets go of labels that came with the symbols only as references.
    void DropLooseObjects(std::vector<CObject*> unowned);
};
