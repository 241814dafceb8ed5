/*
 * Finds the handler for a command id in a target's chain of maps and runs it.
 */
#include "platform/CmdTarget.h"

const CCommandMap::Entry* CCommandMap::Find(UINT id, bool update) const
{
    for (const CCommandMap* map = this; map; map = map->m_pBase) {
        for (const Entry& e : map->m_entries) {
            // Both ends of the range count, and update entries never answer for commands, nor
            // commands for updates.
            if (e.update == update && e.first <= id && id <= e.last)
                return &e;
        }
    }
    return nullptr;
}

const CCommandMap* CCmdTarget::GetCommandMap() const
{
    static const CCommandMap none;
    return &none;
}

bool CCmdTarget::OnCmdMsg(UINT id, Code code, CCmdUI* ui)
{
    const CCommandMap* map = GetCommandMap();
    if (!map)
        return false;
    // HasHandler searches the command entries, as Command does.
    const CCommandMap::Entry* entry = map->Find(id, code == Code::Update);
    if (!entry)
        return false;
    switch (code) {
    case Code::HasHandler:
        return true;
    case Code::Command:
        entry->call(this, id, ui);
        return true;
    case Code::Update:
        if (!ui)
            return false;
        // Cleared before the call, so that afterwards it is set only if this handler asked to
        // continue.
        ui->m_bContinueRouting = false;
        entry->call(this, id, ui);
        return !ui->m_bContinueRouting;
    }
    return false;
}
