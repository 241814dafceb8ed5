#pragma once
// Objects that handle commands: views, documents, frames and the application.
// Each class keeps a command map, a table of its handlers: a command handler
// runs the command, an update handler sets the state of the menu item or
// button that shows it (CCmdUI). Entries are for one id or for an inclusive
// range of ids; per-item commands carry the item in the id (grid n is
// 33750 + n) and their handler gets the id. Within one map the first entry
// that matches wins, so an entry for one id listed before a range entry
// covering it takes precedence; a class's map is searched before its base
// class's.
//
// A class takes part by overriding GetCommandMap with one static map that
// names the base class's map as its base:
//
//     const CCommandMap* CSolvaneView::GetCommandMap() const
//     {
//         static const CCommandMap map = CCommandMap(CView::GetCommandMap())
//             .Command(41001, &CSolvaneView::OnRotateTool)
//             .Update(41001, &CSolvaneView::OnUpdateRotateTool)
//             .CommandRange(41000, 41113, &CSolvaneView::OnToolCommand)
//             .UpdateRange(41000, 41113, &CSolvaneView::OnUpdateToolCommand);
//         return &map;
//     }
//
// (The qualified call CView::GetCommandMap() reaches the base's own map.)
// Which targets a command visits, and in what order, is the router's
// business (CommandRouter.h).

#include "platform/CmdUI.h"
#include "platform/Win32.h"

#include <functional>
#include <type_traits>
#include <vector>

class CCmdTarget;

class CCommandMap {
public:
    explicit CCommandMap(const CCommandMap* base = nullptr) : m_pBase(base) {}

    // void T::handler()
    template <class T>
    CCommandMap& Command(UINT id, void (T::*handler)())
    {
        return Add<T>(id, id, false, [handler](T* t, UINT, CCmdUI*) { (t->*handler)(); });
    }
    // void T::handler(UINT id), for every id in first..last
    template <class T>
    CCommandMap& CommandRange(UINT first, UINT last, void (T::*handler)(UINT))
    {
        return Add<T>(first, last, false, [handler](T* t, UINT id, CCmdUI*) { (t->*handler)(id); });
    }
    // void T::handler(CCmdUI*)
    template <class T>
    CCommandMap& Update(UINT id, void (T::*handler)(CCmdUI*))
    {
        return Add<T>(id, id, true, [handler](T* t, UINT, CCmdUI* ui) { (t->*handler)(ui); });
    }
    // void T::handler(CCmdUI*), for every id in first..last (the id is ui->m_nID)
    template <class T>
    CCommandMap& UpdateRange(UINT first, UINT last, void (T::*handler)(CCmdUI*))
    {
        return Add<T>(first, last, true, [handler](T* t, UINT, CCmdUI* ui) { (t->*handler)(ui); });
    }

    struct Entry {
        UINT first;
        UINT last;
        bool update;
        std::function<void(CCmdTarget*, UINT, CCmdUI*)> call;
    };

    // The first entry of this map, then of its bases, for the id: a command
    // handler (update false) or an update handler (update true). Null when
    // there is none.
    const Entry* Find(UINT id, bool update) const;

private:
    template <class T, class F>
    CCommandMap& Add(UINT first, UINT last, bool update, F f)
    {
        static_assert(std::is_base_of_v<CCmdTarget, T>, "handlers belong to command targets");
        m_entries.push_back({first, last, update,
            [f](CCmdTarget* target, UINT id, CCmdUI* ui) { f(static_cast<T*>(target), id, ui); }});
        return *this;
    }

    const CCommandMap* m_pBase;
    std::vector<Entry> m_entries;
};

class CCmdTarget {
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Command runs the command handler; Update runs the update handler with
    // the record; HasHandler only asks whether a command handler exists.
    enum class Code { Command, Update, HasHandler };

    // Offers a command, an update or the question to this target alone.
    // True when one of its handlers took it (for HasHandler: when it has
    // one); an update handler that called ContinueRouting does not count as
    // taking it. ui is required for Update and may be null otherwise.
    virtual bool OnCmdMsg(UINT id, Code code, CCmdUI* ui);

protected:
    // This class's handlers; the base has none.
    virtual const CCommandMap* GetCommandMap() const;
};
