#include "platform/KeyState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Several Qt keys may share one code: Return and Enter both give VK_RETURN, so they share a bit
// and releasing either clears it.
struct KeyPair {
    int qt;
    UINT vk;
};

// Keys whose code differs from the virtual-key code. Letters and digits share
// their codes (Qt::Key_A is 'A', Qt::Key_0 is '0').
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},        {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT},   {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},       {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},    {Qt::Key_Meta, VK_LWIN},       {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_NumLock, VK_NUMLOCK},  {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},         {Qt::Key_Minus, VK_SUBTRACT},  {Qt::Key_Slash, VK_DIVIDE},
    {Qt::Key_Menu, VK_APPS},        {Qt::Key_AltGr, VK_RMENU},
};

constexpr std::pair<Qt::KeyboardModifier, UINT> kModifiers[] = {
    {Qt::ShiftModifier, VK_SHIFT}, {Qt::ControlModifier, VK_CONTROL}, {Qt::AltModifier, VK_MENU}};

constexpr std::pair<Qt::MouseButton, UINT> kButtons[] = {
    {Qt::LeftButton, VK_LBUTTON}, {Qt::RightButton, VK_RBUTTON}, {Qt::MiddleButton, VK_MBUTTON}};

}  // namespace

UINT VirtualKeyFromQtKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return UINT(qtKey);
    // Both ranges run in order, so the offset carries over: F5 is 4 past F1 and gives 0x70 + 4 =
    // 0x74.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + UINT(qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys) {
        if (k.qt == qtKey)
            return k.vk;
    }
    return 0;
}

UINT ProgramKeyFromQtKey(int qtKey)
{
    const UINT vk = VirtualKeyFromQtKey(qtKey);
    for (UINT standIn : kAltStandIns) {
        if (vk == standIn)
            return VK_MENU;
    }
    return vk;
}

CKeyState& KeyState()
{
    // Never destroyed: the application's filter list may still name it at exit.
    static CKeyState* state = new CKeyState;
    return *state;
}

void CKeyState::Install()
{
    // Without an application object nothing is marked as installed, so a later call can still
    // succeed.
    if (m_bInstalled || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installEventFilter(this);
    m_bInstalled = true;
}

bool CKeyState::eventFilter(QObject*, QEvent* event)
{
    Observe(event);
    // False lets the event go on to its receiver. Seeing an event twice does no harm, since bits
    // are set to a state, not toggled.
    return false;
}

bool CKeyState::IsAltStandInDown() const
{
    for (UINT vk : kAltStandIns) {
        if (m_down.test(vk))
            return true;
    }
    return false;
}

void CKeyState::SetDown(UINT vk, bool down)
{
    // Codes of 256 and above are ignored; bitset::set would throw for them.
    if (vk < m_down.size())
        m_down.set(vk, down);
}

UINT CKeyState::MouseKeyFlags() const
{
    // The left button with Shift gives 0x0001 | 0x0004 = 0x0005. Alt has no bit here.
    UINT flags = 0;
    if (IsDown(VK_LBUTTON))
        flags |= MK_LBUTTON;
    if (IsDown(VK_RBUTTON))
        flags |= MK_RBUTTON;
    if (IsDown(VK_MBUTTON))
        flags |= MK_MBUTTON;
    if (IsDown(VK_SHIFT))
        flags |= MK_SHIFT;
    if (IsDown(VK_CONTROL))
        flags |= MK_CONTROL;
    return flags;
}

void CKeyState::Observe(const QEvent* event)
{
    // The modifier flags an event carries are the truth for every modifier
    // but the key that the event itself presses or releases, whose flag may
    // be taken before or after the change.
    auto syncModifiers = [this](Qt::KeyboardModifiers mods, UINT except) {
        for (auto [mod, vk] : kModifiers) {
            if (vk != except)
                SetDown(vk, mods.testFlag(mod));
        }
    };

    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<const QKeyEvent*>(event);
        const bool press = event->type() == QEvent::KeyPress;
        if (!press && key->isAutoRepeat())
            break;  // a repeating key is still down
        const UINT vk = VirtualKeyFromQtKey(key->key());
        if (vk != 0)
            SetDown(vk, press);
        // With a key that has no code, vk is 0, which equals no modifier, so all three are synced.
        syncModifiers(key->modifiers(), vk);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        // buttons() is the state after the event, without a button just released, so presses,
        // releases and moves need no separate handling.
        for (auto [button, vk] : kButtons)
            SetDown(vk, mouse->buttons().testFlag(button));
        syncModifiers(mouse->modifiers(), 0);
        break;
    }
    case QEvent::ApplicationDeactivate:
        Reset();
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive)
            Reset();
        break;
    default:
        break;
    }
}
