#pragma once
// Guards that set one attribute of a device context for the life of a block
// and put back what was there when the block ends, also when an exception
// unwinds it. Nested guards on one attribute restore in stack order.

#include "platform/DC.h"

#include <utility>

class CGDI {
public:
    virtual ~CGDI() { m_dc = nullptr; }
    CGDI(const CGDI&) = delete;
    CGDI& operator=(const CGDI&) = delete;

protected:
    explicit CGDI(CDC* dc) : m_dc(dc) {}
    CDC* m_dc;
};

class CGDIArcDirection : public CGDI {
public:
    CGDIArcDirection(CDC* dc, int direction) : CGDI(dc), m_saved(dc->SetArcDirection(direction)) {}
    ~CGDIArcDirection() override
    {
        if (m_dc)
            m_dc->SetArcDirection(m_saved);
    }

private:
    int m_saved;
};

class CGDIROP : public CGDI {
public:
    CGDIROP(CDC* dc, int mode) : CGDI(dc), m_saved(dc->SetROP2(mode)) {}
    ~CGDIROP() override
    {
        if (m_dc)
            m_dc->SetROP2(m_saved);
    }

private:
    int m_saved;
};

class CGDIBackColor : public CGDI {
public:
    CGDIBackColor(CDC* dc, COLORREF color) : CGDI(dc), m_saved(dc->SetBkColor(color)) {}
    ~CGDIBackColor() override
    {
        if (m_dc)
            m_dc->SetBkColor(m_saved);
    }

private:
    COLORREF m_saved;
};

class CGDITextColor : public CGDI {
public:
    CGDITextColor(CDC* dc, COLORREF color) : CGDI(dc), m_saved(dc->SetTextColor(color)) {}
    ~CGDITextColor() override
    {
        if (m_dc)
            m_dc->SetTextColor(m_saved);
    }

private:
    COLORREF m_saved;
};

class CGDITextAlign : public CGDI {
public:
    CGDITextAlign(CDC* dc, UINT flags) : CGDI(dc), m_saved(dc->SetTextAlign(flags)) {}
    ~CGDITextAlign() override
    {
        if (m_dc)
            m_dc->SetTextAlign(m_saved);
    }

private:
    UINT m_saved;
};

class CGDIBackMode : public CGDI {
public:
    CGDIBackMode(CDC* dc, int mode) : CGDI(dc), m_saved(dc->SetBkMode(mode)) {}
    ~CGDIBackMode() override
    {
        if (m_dc)
            m_dc->SetBkMode(m_saved);
    }

private:
    int m_saved;
};

// Selects a stock object (NULL_BRUSH, BLACK_PEN ...) and gives back the
// object it replaced.
class CGDIStockObject : public CGDI {
public:
    CGDIStockObject(CDC* dc, int id) : CGDI(dc), m_saved(dc->SelectStockObject(id)) {}
    ~CGDIStockObject() override
    {
        if (m_dc && m_saved)
            m_dc->SelectGdiObject(std::move(m_saved));
        m_saved.reset();
    }

private:
    HGDIOBJ m_saved;
};

// Selects a pen, brush, bitmap or font. Nothing is selected, and nothing
// restored, when the object is null or has no handle: drawing then uses what
// the DC already has. An object that is already the DC's is not selected
// again (guards nest around every figure an object draws, and each select
// and restore costs the handles' shared counts); should the block select
// something else and leave it, the object is put back at the block's end,
// as a restore would.
template <class T>
class CGDIObject : public CGDI {
public:
    CGDIObject(CDC* dc, T* object) : CGDI(dc)
    {
        if (!object || !object->HasHandle())
            return;
        if (current(*dc, object) == object->GetSafeHandle()) {
            m_kept = object;
            m_keptHandle = object->GetSafeHandle().get();
        } else {
            m_saved = dc->SelectObject(object);
        }
    }
    ~CGDIObject() override
    {
        if (m_dc && m_saved) {
            m_dc->SelectGdiObject(std::move(m_saved));
        } else if (m_dc && m_kept && current(*m_dc, m_kept).get() != m_keptHandle &&
                   m_kept->GetSafeHandle().get() == m_keptHandle) {
            m_dc->SelectObject(m_kept);
        }
        m_saved.reset();
    }

private:
    static const HGDIOBJ& current(const CDC& dc, const CPen*) { return dc.GetCurrentPen(); }
    static const HGDIOBJ& current(const CDC& dc, const CBrush*) { return dc.GetCurrentBrush(); }
    static const HGDIOBJ& current(const CDC& dc, const CBitmap*) { return dc.GetCurrentBitmap(); }
    static const HGDIOBJ& current(const CDC& dc, const CFont*) { return dc.GetCurrentFont(); }

    HGDIOBJ m_saved;
    T* m_kept = nullptr;
    const void* m_keptHandle = nullptr;
};
