#include "model/AttributeSet.h"

AttributeSet::AttributeSet() : m_applyFill(1), m_applyPen(1), m_applyInfo(0), m_applyParallelFill(1) {}
