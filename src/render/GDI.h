#pragma once
// Guards that set one attribute of a device context for the life of a block
// and put back what was there when the block ends, also when an exception
// unwinds it. Nested guards on one attribute restore in stack order.

#include "platform/DC.h"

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
            m_dc->SelectGdiObject(m_saved);
        m_saved.reset();
    }

private:
    HGDIOBJ m_saved;
};

// Selects a pen, brush or bitmap. Nothing is selected, and nothing restored,
// when the object is null or has no handle: drawing then uses what the DC
// already has.
template <class T>
class CGDIObject : public CGDI {
public:
    CGDIObject(CDC* dc, T* object) : CGDI(dc)
    {
        if (object && object->HasHandle())
            m_saved = dc->SelectObject(object);
    }
    ~CGDIObject() override
    {
        if (m_dc && m_saved)
            m_dc->SelectGdiObject(m_saved);
        m_saved.reset();
    }

private:
    HGDIOBJ m_saved;
};
