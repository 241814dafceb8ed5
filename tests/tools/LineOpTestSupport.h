#pragma once
// What the tests of the line operations share: points in drawing units,
// loose line objects owned by the test, and the message boxes and beeps
// they raise caught instead of shown.

#include "kernel/FixedMath.h"
#include "model/VQLineShape.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

inline LongPoint P(double x, double y)
{
    return LongPoint{Fixed(x * 65536.0), Fixed(y * 65536.0)};
}

inline std::unique_ptr<CVQLineShape> MakeLine(double x1, double y1, double x2, double y2)
{
    auto line = std::make_unique<CVQLineShape>(P(x1, y1), P(x2, y2), 0);
    line->UpdateExtents();
    return line;
}

// A point as (x, y) in drawing units, for readable failures.
inline std::pair<double, double> Units(const LongPoint& p)
{
    return {p.x / 65536.0, p.y / 65536.0};
}

class MessageCatcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldBox = SetMessageBoxHandler([this](const QString& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
        m_oldBeep = SetMessageBeepHandler([this](UINT) { ++m_beeps; });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(m_oldBox);
        SetMessageBeepHandler(m_oldBeep);
    }

    std::vector<QString> m_boxes;
    int m_beeps = 0;

private:
    MessageBoxHandler m_oldBox;
    MessageBeepHandler m_oldBeep;
};
