#pragma once
// The application's side of what a drawing view asks of the program: its
// preferences, copied attributes, command route and idle work.

#include "view/ViewSettings.h"

class IApplication;

class CAppViewSettings final : public IViewSettings {
public:
    explicit CAppViewSettings(IApplication& app) : m_app(app) {}

    bool CrossCursor() const override;
    bool ShowCursorPosition() const override;
    void SetShowCursorPosition(bool on) override;
    bool OpenAtCenter() const override;
    bool ClickStartsLines() const override;
    bool LinkedDimensions() const override;
    int MirrorCopy() const override;
    void SetMirrorCopy(int choice) override;
    AttributeSet& CopiedAttributes() override;
    CCommandRouter& Router() override;
    void RunIdleWork() override;

private:
    IApplication& m_app;
};
