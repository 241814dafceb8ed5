#pragma once
// The opacity popup: a slider from 0 to 100 per cent that a drawing view
// shows beside the opacity percentage of a fill, parallel fill or pen. Each
// movement applies the opacity to the view's selected objects at once; the
// movements until the bar next loses activation make one undo step. The
// bar hides itself when it loses activation.

#include "platform/Win32.h"

#include <QDialog>

class IViewEditor;
class QSlider;

class CTransparencyBar : public QDialog {
    Q_OBJECT
public:
    // What the slider changes.
    enum Target { kFillOpacity = 1, kParallelFillOpacity = 2, kPenOpacity = 3 };
    static constexpr UINT kCaptionId = 20003;
    // Where the bar stands against the percentage control it opens from.
    static constexpr int kOffset = 18;

    explicit CTransparencyBar(QWidget* parent = nullptr);
    ~CTransparencyBar() override;

    void SetTarget(int target) { m_target = target; }
    int GetTarget() const { return m_target; }
    // The view whose selection the bar changes; it owns the bar.
    void SetView(IViewEditor* view) { m_pView = view; }
    // Moves the slider to a percentage (0 to 100) without applying it.
    void SetPosition(int percent);
    int GetPosition() const;
    QSlider* GetSlider() const { return m_pSlider; }
    // Shows the bar above every other window, 18 pixels right of and below
    // the screen point, at its own size.
    void ShowAt(QPoint control);

    // The first movement after the bar was shown starts a new undo step.
    bool IsNewChange() const { return m_bNewChange; }
    // 0 to 255 for a slider position of 0 to 100, rounding half up.
    static int OpacityForPosition(int position);

    // A movement of the slider to the position.
    void OnSliderMoved(int position);

protected:
    bool event(QEvent* event) override;

private:
    QSlider* m_pSlider = nullptr;
    int m_target = kFillOpacity;
    IViewEditor* m_pView = nullptr;
    bool m_bNewChange = true;
};
