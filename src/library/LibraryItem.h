#pragma once
// One item of a library: a reusable drawing with its name and its
// thumbnail, kept in an item folder (LibraryStorage.h). The name and the
// identifier come from the folder; the thumbnail and the drawing are read
// when first asked for and kept. An item's picture and drawing never
// change once written; only its name does.

#include "platform/GdiPlus.h"
#include "platform/Win32.h"

#include <memory>
#include <string>

class CSolvaneDoc;

class CLibraryItem {
public:
    CLibraryItem();
    ~CLibraryItem();
    CLibraryItem(const CLibraryItem&) = delete;
    CLibraryItem& operator=(const CLibraryItem&) = delete;

    // Reads the name file (its first line); a missing file leaves the name
    // as it was. Throws CLibraryError (InvalidPath) when the item folder
    // does not exist.
    void LoadName();
    // Writes the item's files into its folder: the name file when the name
    // changed since it was read (an empty name is first taken from the
    // first information field of the drawing's first object), and the
    // thumbnail and the drawing when their files do not exist yet. Throws
    // CLibraryError: InvalidPath when the folder does not exist,
    // NotWritten (with the file and the cause) when a file could not be
    // written; the other files are still written.
    void Save();
    // An item without a name takes the first field of its drawing's first
    // object (Save does this first).
    void NameFromDrawing();
    // Reads the drawing once. Throws CLibraryError (InvalidFile, with the
    // cause) when the file is missing, damaged or holds no layer; the item
    // then has no drawing and a later call tries again.
    void LoadDocument();

    // The thumbnail, read from its file on first use; never null. A
    // missing or unreadable file gives an empty bitmap (0 x 0), drawn as
    // nothing.
    Gdiplus::Bitmap* GetThumbnail();
    bool HasThumbnail() const { return m_pThumbnail != nullptr; }
    void SetThumbnail(std::unique_ptr<Gdiplus::Bitmap> bitmap) { m_pThumbnail = std::move(bitmap); }
    std::unique_ptr<Gdiplus::Bitmap> DetachThumbnail() { return std::move(m_pThumbnail); }
    // The thumbnail's size, from the bitmap when it is loaded, else from
    // the file's frame header (read once); -1 x -1 when neither gives it.
    SIZE GetThumbnailSize();
    // The cached size, without reading anything.
    SIZE GetCachedThumbnailSize() const { return SIZE{m_thumbWidth, m_thumbHeight}; }

    CSolvaneDoc* GetDrawing() const { return m_pDrawing.get(); }
    void SetDrawing(std::unique_ptr<CSolvaneDoc> drawing);
    // Hands the drawing over; the item is then without one.
    std::unique_ptr<CSolvaneDoc> TakeDrawing();

    const std::string& GetName() const { return m_name; }
    // A new name, written by the next Save.
    void SetName(std::string name);
    // Takes back a new name that could not be written: the name the file
    // holds, as it was read or last written.
    void RestoreName(std::string name);

    // The paths of the item's files.
    std::string NameFilePath() const;
    std::string ThumbnailFilePath() const;
    std::string DrawingFilePath() const;

    std::string m_id;       // the item folder's name: a UUID
    std::string m_folder;   // the item folder, UTF-8
    // In the grid's scrolled pixels: the cell, the thumbnail inside it and
    // the 20-pixel name strip below it.
    RECT m_cellRect;
    RECT m_imageRect;
    RECT m_labelRect;

private:
    std::string m_name;   // UTF-8
    bool m_bNameWritten = false;   // the name file holds m_name
    std::unique_ptr<Gdiplus::Bitmap> m_pThumbnail;
    std::unique_ptr<CSolvaneDoc> m_pDrawing;
    int m_thumbWidth = -1;
    int m_thumbHeight = -1;
    bool m_bSizeRead = false;   // the frame header was looked for
};
