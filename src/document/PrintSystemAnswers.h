#pragma once
// The print system's answers about its printers, each kept for a short
// while. Every new drawing asks for the default printer and then measures
// its page on the printer its settings name; asking CUPS costs a connection
// each time (a failed connect where no server runs), which made up most of
// what a new drawing cost. An answer is asked again once it is older than
// kLife, so a printer installed, removed or made the default meanwhile is
// met by the next drawing made after that.

#include <QPrinterInfo>
#include <QString>

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

// Answers kept by key for `life` after they were asked; `ask` gives a fresh
// one, `now` tells the time. Safe to use from several threads.
template <class Key, class Answer>
class TimedAnswers {
public:
    using Clock = std::chrono::steady_clock;

    TimedAnswers(Clock::duration life, std::function<Answer(const Key&)> ask,
                 std::function<Clock::time_point()> now = &Clock::now)
        : m_life(life), m_ask(std::move(ask)), m_now(std::move(now))
    {
    }

    Answer Get(const Key& key)
    {
        const Clock::time_point now = m_now();
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            if (const auto it = m_kept.find(key); it != m_kept.end() && now - it->second.first < m_life &&
                                                  now >= it->second.first)
                return it->second.second;
        }
        // Asked without the lock held: the print system may take its time.
        Answer answer = m_ask(key);
        const std::lock_guard<std::mutex> hold(m_lock);
        // Files may name any printer: the kept answers stay few.
        if (m_kept.size() >= kMostKept && !m_kept.count(key))
            m_kept.clear();
        m_kept.insert_or_assign(key, std::make_pair(now, answer));
        return answer;
    }

    // Another source and clock, every answer forgotten; not while another
    // thread asks.
    void Reset(std::function<Answer(const Key&)> ask, std::function<Clock::time_point()> now)
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ask = std::move(ask);
        m_now = std::move(now);
        m_kept.clear();
    }

private:
    static constexpr std::size_t kMostKept = 64;
    Clock::duration m_life;
    std::function<Answer(const Key&)> m_ask;
    std::function<Clock::time_point()> m_now;
    std::mutex m_lock;
    std::map<Key, std::pair<Clock::time_point, Answer>> m_kept;
};

namespace PrintSystemAnswers {

using Clock = std::chrono::steady_clock;
inline constexpr Clock::duration kLife = std::chrono::seconds(2);

// Which printer is asked about: the default one, or one by its name.
struct Question {
    bool isDefault = false;
    QString name;
    friend bool operator<(const Question& a, const Question& b)
    {
        return a.isDefault != b.isDefault ? a.isDefault : a.name < b.name;
    }
};

// The system's default printer (null without one) and the installed printer
// of a name (null when there is none), as the print system said within kLife.
QPrinterInfo DefaultPrinter();
QPrinterInfo PrinterNamed(const QString& name);

// Where the answers come from and how time is told: QPrinterInfo and the
// steady clock unless a test puts its own in place. Either call forgets
// every answer kept; neither while another thread asks.
void UseSource(std::function<QPrinterInfo(const Question&)> ask, std::function<Clock::time_point()> now);
void UsePrintSystem();

} // namespace PrintSystemAnswers
