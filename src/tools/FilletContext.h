#pragma once
// CFilletContext: rounds the corner of two straight lines with an arc of a
// given radius tangent to both, and trims or extends the lines to the arc's
// ends. Two crossing lines form four corners; when more than one can take
// the arc, the candidates wait here (drawn by the view) for the user's pick.

#include "tools/TrimContext.h"

#include <array>

class CDrawContext;
class CVQArcShape;

class CFilletContext : public CTrimContext {
public:
    CFilletContext() = default;
    ~CFilletContext() override;
    CFilletContext(const CFilletContext&) = delete;
    CFilletContext& operator=(const CFilletContext&) = delete;

    // Refused while candidates wait for a pick; otherwise SetupLines (the
    // intersection may lie anywhere on the infinite lines).
    bool PrepareFromSelection(const std::vector<CVQShape*>& selection);
    // 0 without a candidate, -1 with several (the pick then waits), else the
    // 1-based slot of the single one.
    int BuildCandidates();
    void DrawCandidates(CDrawContext* dc) const;
    // The slot whose corner holds the click (the segment from its centre to
    // the click crosses neither line), or -1.
    int FindCandidateAt(const LongPoint& click) const;
    // Keeps the candidate (the caller's from now on), deletes the others and
    // trims or extends both lines to the tangent points.
    CVQArcShape* ApplyCandidate(int index);
    void ClearCandidates();

    // The centre of the arc in the corner that the rays from the lines'
    // intersection towards p and towards r span, and its tangent points on
    // the lines p-q and r-s; false when there is none in the coordinate
    // range (parallel or nearly parallel lines, or a radius too large).
    bool FindFilletCentre(const LongPoint& p, const LongPoint& q, const LongPoint& r, const LongPoint& s,
                          LongPoint& centre, LongPoint& tangent1, LongPoint& tangent2) const;
    CVQArcShape* MakeFilletArc(const LongPoint& centre, const LongPoint& t1, const LongPoint& t2) const;

    const CVQArcShape* Candidate(int slot) const { return m_candidates[slot]; }

    Fixed m_radius = 0x120000;
    std::uint8_t m_bSmallerArc = 1;
    std::array<CVQArcShape*, 4> m_candidates{};
    std::uint8_t m_bChoosing = 0;
};
